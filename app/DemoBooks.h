#pragma once
// The demo company's dealer systems. scripts/demo.sh starts the simulated ADP accounting peer on this machine, at
// the port every ADP interface row names, and the simulated dealer service of the direct deal import with the web
// services; the demo company's settings name them, so that the accounting list, a posting and a direct import can
// be tried from the demo.
#include <QString>

class TCustomKYXApplication;
class TdmDataDictionary;
class TdmdAI;
class TdmdAWS;

// The demo's ADP peer: this machine, a user of the simulator's own (it accepts any but "LOCKED").
inline constexpr char kDemoAdpHost[] = "127.0.0.1";
inline constexpr char kDemoAdpUser[] = "DEMOUSER";
inline constexpr char kDemoAdpGroup[] = "DEMOGRP";

// Sets the ADP interface of the current company when the company has no accounting interface yet; a company
// whose interface the clerk has chosen keeps it. A posting template whose header or lines hold nothing gets a
// header and a line of the shipped definitions. Returns whether the interface is ADP and enabled afterwards.
// dictionary: the program's, which the interface's password is enciphered by.
bool SetUpDemoBooks(TCustomKYXApplication& app, const TdmDataDictionary* dictionary);

// A posting makes no journal entry of a blank template: a demo company whose header, or every line, holds nothing
// gets a header and one line of the shipped definitions (the first of each use), so that a posting can be tried.
// What the clerk chose is kept.
void SetUpDemoTemplate(TdmdAI& data);

// The ADP peer's port as the demo's script says it (KYX_DEMO_ADP_PORT: 10224, every ADP row's, unless something
// else on the machine held that port); 0 when it names none.
int DemoAdpPort();

// Points the company's ADP interface at the demo's peer at that port when the row is the demo's (its host and
// user); a row the clerk pointed elsewhere, or no port, changes nothing. The clerk cannot edit the port in
// Options: the demo's script learnt it. Returns whether the row names the peer afterwards.
bool FollowDemoAdpPeer(TdmdAI& data, int port);

// Whether the demo's script started the dealer's peers (it says so in KYX_DEMO_DEALER_PEERS): a "--demo" start
// without them, such as the journeys' own, keeps a company without an accounting interface or direct import.
bool DemoDealerPeersRun();

// The simulated dealer service of the direct import: its DMS code and the demo dealer's ids there.
inline constexpr char kDemoDirectDms[] = "SIM";
inline constexpr char kDemoEnterpriseId[] = "DEMOENT";
inline constexpr char kDemoStoreId[] = "DEMOSTORE";

// Sets the direct import of the company of that host code to the simulated dealer service when the company names no DMS yet,
// and makes the direct import the workstation's import when no DMS file import is configured (no file extension):
// the demo has no DMS files to import. A DMS the clerk has chosen is kept.
void SetUpDemoDirectImport(const QString& companyCode);

// The demo's ADP web-suite peer: this machine, at the port the demo's script learnt once the peer listened (the
// system picks it), and the group the simulator finds deals in.
inline constexpr char kDemoWebSuiteHost[] = "127.0.0.1";
inline constexpr char kDemoWebSuiteGroup[] = "SALES";
inline constexpr char kDemoWebSuiteUser[] = "DEMOUSER";

// The web-suite peer's port as the demo's script says it (KYX_DEMO_WEB_SUITE_PORT); 0 when it names none.
int DemoWebSuitePort();

// Points the company's web-suite deal recovery at the demo's peer at that port. A company with no web-suite host
// yet gets the demo's host, user and group with the recovery turned on; one whose host is the demo's follows the
// peer to its port of this start; a host the clerk typed stays as it is. Returns whether the row names the peer
// afterwards.
bool SetUpDemoWebSuite(TdmdAWS& data, int port);

// Makes the workstation's file import the ADP web suite's (extension ADP, the web suite checked) when no file
// import is configured yet, so that Options' "File Import" recovers deals from the demo's peer; and, where the
// web suite is the file import and no XML road is set, sets the map file and style sheet that ship in importPath
// for the recovered deals (<state>_ADP.ltm, <state>_ADP.xslt), so that Get Deals brings them into the list.
// The import the workstation runs stays as it is.
void SetUpDemoWebSuiteImport(const QString& importPath, const QString& stateCode);
