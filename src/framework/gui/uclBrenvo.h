#pragma once
// The remote-support launcher: a program configured by absolute path on the workstation, handed the session's
// parameters on its standard input. The service key is the workstation's configuration, never the program's.
#include <QDateTime>
#include <QString>

class TCustomKYXApplication;

struct TBrenvoConfig
{
    QString launcher; // absolute path of the launcher program
    QString url;      // launch address in the production region
    QString testUrl;  // launch address in every other region
    QString key;      // the support service's key
    QString audience;
    QString testSite;
    // Section "Brenvo" of the workstation INI.
    static TBrenvoConfig FromWorkstation();
    bool Complete() const;
};

struct TBrenvoContext
{
    QString region; // the host library's region
    QString userId;
    QString companyCode;
    QDateTime now;
};

// The parameter text: name=value lines ended by CR LF.
QString BrenvoParams(const TBrenvoConfig& config, const TBrenvoContext& context);

enum class TBrenvoStart
{
    Started,
    NotConfigured,
    LauncherMissing, // not an absolute path to an executable file
    Failed,
};
TBrenvoStart StartBrenvo(const TBrenvoConfig& config, const TBrenvoContext& context);

// Help > Brenvo: starts the launcher for the clerk signed on to app (nullptr: none) and says so when remote
// support is unavailable.
void ExecuteBrenvo(TCustomKYXApplication* app);
