#!/usr/bin/env python3
"""Writes the data dictionary sources data/ddTables.csv and data/ddFields.csv.

The table layouts are declared once here; run this script after changing one and commit both CSV files:
    python3 tools/dictionary/make_dictionary.py
Field types are the dictionary's type codes: 1 string, 2 small integer, 3 integer, 5 Boolean, 7 currency,
9 date, 11 date-time, 14 auto-increment, 16 memo.
"""
import os

S, SI, I, L, M, D, DT, AI, MEMO = 1, 2, 3, 5, 7, 9, 11, 14, 16


def t(n):  # text of n characters
    return (S, n)


si, i, b, money, date, memo = (SI, 0), (I, 0), (L, 0), (M, 0), (D, 0), (MEMO, 240)

# ---- registration record (company folder); Regt and RegtPg share it ------------------------------------------
REGT_HEAD = [
    ("Id", i), ("Marked", t(1)), ("StateCode", t(4)), ("CompanyCode", t(8)), ("RequestCode", t(8)),
    ("UserId", t(8)), ("Password", t(8)), ("TransType", t(4)), ("TransStat", t(2)),
]
REGT_TEMPLATE = [  # DMVDate .. Fee6: the columns a registration template (Defaults) carries as well
    ("DMVDate", date), ("TitleNum", t(12)), ("Version", t(5)), ("BatchSeq", t(8)), ("XOQRef", t(15)),
    ("EFTDate", date), ("EFTAmount", money), ("MultiDate", date), ("RegCertFee", money), ("XoqLevel", t(1)),
    ("MsgInd", t(4)), ("UnUsed", t(9)), ("OwnNames", si),
    ("Own1FirstName", t(20)), ("Own1MiddleName", memo), ("Own1LastName", t(45)), ("Own1Type", t(1)),
    ("Own1ID", memo), ("Own2FirstName", t(20)), ("Own2MiddleName", memo), ("Own2LastName", t(45)),
    ("Own2Type", t(1)), ("Own2ID", memo), ("OwnConnect", t(1)), ("OwnSurvivor", t(1)), ("OwnCheck", t(1)),
    ("OwnAddress1", t(30)), ("OwnAddress2", t(30)), ("OwnCity", t(20)), ("OwnState", t(2)), ("OwnZIP", t(9)),
    ("OwnCounty", t(22)), ("OwnExempt", t(1)), ("OwnSupp1", memo), ("OwnSupp2", memo), ("OwnChg1", t(1)),
    ("OwnChg2", t(2)), ("OwnMailCity", t(22)), ("OwnDwellAddr1", t(30)), ("OwnDwellAddr2", t(30)),
    ("OwnDwellCity", t(20)), ("OwnDwellState", t(2)), ("OwnDwellZIP", t(9)), ("OwnA1MiddleName", t(20)),
    ("OwnA1Suffix", t(10)), ("OwnA2MiddleName", t(20)), ("OwnLocAddress1", t(30)), ("OwnLocAddress2", t(30)),
    ("OwnLocCity", t(20)), ("OwnLocState", t(2)), ("OwnLocCounty", t(22)), ("Own1TimeAddress1", t(30)),
    ("Own1TimeAddress2", t(30)), ("Own1TimeCity", t(20)), ("Own1TimeState", t(2)), ("Own1TimeZIP", t(9)),
    ("Own1Sex", t(1)), ("Own2Sex", t(1)), ("Own1Character", t(10)), ("Own2Character", t(10)),
    ("LienNames", si), ("Lien1FirstName", t(20)), ("Lien1MiddleName", t(10)), ("Lien1LastName", t(55)),
    ("Lien1Address", t(30)), ("Lien1City", t(20)), ("Lien1State", t(2)), ("Lien1ZIP", t(9)), ("Lien1Date", date),
    ("Lien2FirstName", t(20)), ("Lien2MiddleName", t(10)), ("Lien2LastName", t(55)), ("Lien2Address", t(30)),
    ("Lien2City", t(20)), ("Lien2State", t(2)), ("Lien2ZIP", t(9)), ("Lien2Date", date), ("Lien1Code", t(8)),
    ("Lien1Amount", money), ("Lien2Code", t(8)), ("Lien2Amount", money), ("Lien1Id", t(15)),
    ("LienA1MiddleName", t(23)), ("Lien1Chg", t(1)), ("LienCheck", t(1)), ("Lien2Id", t(15)),
    ("LienA2MiddleName", t(23)), ("Lien2Chg", t(1)), ("Lien1Supp", t(15)), ("Lien2Supp", t(15)),
    ("LeaseName", t(45)), ("LeaseAddress", t(30)), ("LeaseCity", t(20)), ("LeaseState", t(2)), ("LeaseZIP", t(9)),
    ("LeaseCounty", t(22)), ("LeaseNameType", t(1)), ("LeaseFirstName", t(20)), ("LeaseMiddleName", t(10)),
    ("LeaseMail", t(4)), ("InsCo", t(30)), ("InsPolicy", t(20)), ("InsEffDate", date), ("InsExpDate", date),
    ("InsAgent", t(35)), ("InsAgentNo", t(25)), ("InsAgentPhone", t(10)), ("InsCode", t(8)), ("InsType", t(1)),
    ("LeaseNames", i), ("LeaseChg1", t(1)), ("LeaseChg2", t(1)), ("Lease1Id", t(15)), ("Lease1MiddleName", t(20)),
    ("LeaseSupp1", t(150)), ("Lease2NameType", t(1)), ("Lease2Id", t(15)), ("LeaseSupp2", t(15)),
    ("Lease2Name", t(45)), ("Lease2FirstName", t(20)), ("Lease2MiddleName", t(20)), ("Lease2DOB", t(20)),
    ("LeaseMailAddress", t(30)), ("LeaseMailCity", t(20)), ("LeaseMailState", t(2)), ("LeaseMailZip", t(9)),
    ("LeaseCheck", t(1)), ("Lease1Sex", t(1)), ("Lease1Character", t(10)), ("Lease2Sex", t(1)),
    ("Lease2Character", t(10)),
    ("VehicleStatus", t(1)), ("Dealer", t(10)), ("Control", t(8)), ("Cost", t(8)), ("Tax", t(6)),
    ("VehicleClass", t(2)), ("TradePlateType", t(4)), ("TradeMake", t(12)), ("TradeVIN", t(22)), ("TradeYear", i),
    ("TradeBody", t(12)), ("TradeCond", t(1)), ("TradeTitle", t(20)), ("TradeOdom", t(6)), ("TradeAmount", money),
    ("ExemptCode", t(2)), ("ExemptNumber", t(8)), ("TradeModel", t(14)), ("Dealer2", t(10)), ("Warranty", money),
    ("LuxuryTax", money), ("DockTax", money), ("LocalTax", money), ("ExtraTax", money), ("TradeToName", t(30)),
    ("Certificate", t(22)), ("VehType", t(2)), ("VehMake", t(12)), ("VehBody", t(12)), ("VehYear", i),
    ("VehVIN", t(30)), ("VehEmptyWeight", i), ("VehGrossWeight", i), ("VehFuel", t(1)), ("VehAxle", t(2)),
    ("VehOdom", i), ("VehOdomStatus", t(1)), ("VehPrevTitleNum", t(12)), ("VehPrevTitleDate", t(8)),
    ("VINOverride", t(1)), ("OutOfStateTitle", t(20)), ("VehCond", t(1)), ("MotorHomeChassis", t(12)),
    ("MotorHomeBody", t(12)), ("VehGVW", i), ("VehGrossCombWeight", i), ("VehWeightOverride", t(1)),
    ("EmisInspInd", t(1)), ("EmisInspDate", date), ("EmisTestType", t(1)), ("EmisStationNum", t(8)),
    ("VehRecallInd", t(1)), ("EmisInsExpDate", date), ("EmisOdom", i), ("SafetyInspCode", t(4)),
    ("SafetyInspDate", date), ("VehModel", t(12)), ("VehCylinders", t(2)), ("VehColor", t(5)), ("VehDoors", t(2)),
    ("VehTransmissionType", t(1)), ("EmissionsDoc", t(20)),
    ("PlateIssueDate", date), ("PlateExpDate", date), ("PlateTagCode", t(2)), ("PlateEmissionCode", t(1)),
    ("Plate", t(10)), ("PlateReserved", t(12)), ("Unsticker", t(10)), ("Sticker", t(10)), ("PrevVehEmptyWeight", i),
    ("PrevVehGrossWeight", i), ("TitleFee", money), ("RegFee", money), ("RegMonths", t(2)), ("PlateType", t(5)),
    ("MultiExpDate", date), ("TransferFee", money), ("LienFee", money), ("DisabledCode", t(2)),
    ("RetiredCode", t(2)), ("NotaryDate", date), ("RepPlateType", t(5)), ("RepPlate", t(10)), ("RepDecal", t(10)),
    ("Fee1", money), ("Fee2", money), ("Fee3", money), ("Fee4", money), ("Fee5", money), ("Fee6", money),
]
REGT_TAIL = (
    [("Msg%d" % n, t(80)) for n in range(1, 11)]
    + [("Section9", memo), ("TransactionStatus", t(1)), ("PlateId", i), ("StickerId", i), ("UnstickerId", i),
       ("ProcessingDate", date), ("XOQL1", t(45)), ("TransStatDesc", t(45)), ("NameDesc", t(45)),
       ("PlateTagCodeDesc", t(45)), ("TankDate", date), ("OwnA2Suffix", money), ("OwnLocZIP", money),
       ("MakeReq", t(2)),
       # The owners' driver-licence states: their own columns, apart from the lienholders' address line 2
       # (LienA1MiddleName, LienA2MiddleName), which the host record, deal import and certificates carry.
       ("Own1LicState", t(2)), ("Own2LicState", t(2)),
       # The staging table's own: the import run that staged the row, a key drawn once (a UUID), so that a run
       # finds its rows among those other workstations staged and never takes a row a later run staged under an
       # id that came back. A field with record variants belongs to the tables of those variants alone.
       ("ImportRun", t(38), "Import")]
)
REGT = REGT_HEAD + REGT_TEMPLATE + REGT_TAIL
REGT_ENCRYPTED = {"Own1ID", "Own2ID", "OwnSupp1", "OwnSupp2", "Own1MiddleName", "Own2MiddleName"}

# ---- inquiry record (company folder); Inquiry and InquiryArch share it ---------------------------------------
# A column is as wide as the longest value put in it: several carry a verification's person as well as an inquiry's
# request (OwnType1 the name suffix up to "VIII", TitleReq the middle name, MakeReq the licence or ID number), the
# requestor's name, ZIP and city, or an answer's packed positions (Weight to 28, VehInsCode to 14, EmisStatus to 7,
# the owners' "|"-separated parts in OwnLine6 and Lien2Status, the owner city or ZIP in Ownership).
INQUIRY = [
    ("Id", i), ("StateCode", t(4)), ("CompCode", t(8)), ("ReqCode", t(8)), ("UserId", t(8)), ("Password", t(8)),
    ("TranType", t(4)), ("Status", t(4)), ("DMVDate", date), ("TitleNum", t(12)), ("Version", t(5)),
    ("BatchSeq", t(8)), ("XOQRef", t(15)), ("EFTDate", date), ("EFTAmt", money), ("MiscProcDate", date),
    ("MiscRef", t(15)), ("XoqLevel", t(1)),
    ("ReasonCode", t(4)), ("LicenseReq", t(10)), ("TitleReq", t(20)), ("MakeReq", t(20)), ("VINReq", t(30)),
    ("NameReq", t(45)), ("DealerReq", t(10)), ("PlateReq", t(10)),
    ("Reference", t(8)), ("Request", t(29)), ("Requestor", t(30)),
    ("Title", t(12)), ("TitleDate", date), ("TitleChgDate", date), ("License", t(10)), ("LicenseDate", date),
    ("CurrentFee", t(10)), ("DealerNum", t(10)), ("Price", t(12)), ("Tax", money), ("Odometer", i),
    ("CurOdometer", i), ("PreOdometer", t(10)), ("ModelYear", i), ("MakeBody", t(20)), ("VIN", t(30)),
    ("Weight", t(28)), ("Jurisdiction", t(4)), ("Power", t(4)), ("ExpDate", date), ("Color", t(10)),
    ("DecalYearNum", i), ("RegClassCode", t(4)), ("VehInsCode", t(14)), ("EmisCert", t(12)), ("EmisDate", date),
    ("EmisStatus", t(7)),
    ("OwnDL1", t(15)), ("OwnDL2", t(15)), ("OwnType1", t(4)), ("OwnType2", t(1)),
] + [("OwnLine%d" % n, t(45)) for n in range(1, 6)] + [("Ownership", t(14)), ("OwnLine6", t(90))] + [
    ("OwnLine%d" % n, t(45)) for n in range(7, 10)
]
for n in range(1, 4):
    INQUIRY += [("Lien%dDate" % n, date)] + [("Lien%dLine%d" % (n, k), t(45)) for k in range(1, 4)]
INQUIRY += [("Lien1Status", t(4)), ("Lien2Status", t(90)), ("Lien3Status", t(4))]
INQUIRY += [("LsrLastName", t(45)), ("LsrAddress", t(30)), ("LsrCity", t(20)), ("LsrCounty", t(22)),
            ("LsrCode", t(8)), ("LsrNameType", t(1)), ("Lien4Date", date)]
INQUIRY += [("Lien4Line%d" % k, t(45)) for k in range(1, 4)] + [("Lien4Status", t(12))]
INQUIRY += [("Lien%dAmt" % n, money) for n in range(1, 5)]
INQUIRY += [("LienAdditional", t(4)), ("InsCode", t(8)), ("InsName", t(35)), ("InsPolicy", t(25)),
            ("InsStatus", t(20))]
INQUIRY += [("Cond%d" % n, t(45)) for n in range(1, 11)] + [("Msg%d" % n, t(80)) for n in range(1, 11)]
INQUIRY += [("Section9", memo), ("TransferOption", t(1))]

# The dealer code is as wide as the company screen lets the clerk type it and as the deal's Dealer column it is sent in.
COMPANY = [
    ("Id", si), ("CompType", t(1)), ("XOQCode", t(8)), ("DMVCode", t(10)), ("DMVLicense", t(11)),
    ("Name1", t(30)), ("Name2", t(30)), ("Address1", t(30)), ("Address2", t(30)), ("City", t(20)),
    ("County", t(20)), ("State", t(2)), ("ZIP", t(12)), ("Contact", t(25)), ("Phone", t(15)), ("PhoneFax", t(15)),
    ("PhoneModem", t(15)), ("MaxPrice", t(8)), ("OvernightDone", b), ("UseAutoControl", b),
    ("UseInqAutoControl", b),
] + [("CompS%d" % n, t(2)) for n in range(1, 9)] + [("CompM%d" % n, t(20)) for n in range(1, 4)] + [
    ("CompL1", t(80)), ("CompL2", t(80))
]

OWNER = [
    ("Id", i), ("Name", t(45)), ("CustomerId", t(15)), ("Address", t(30)), ("City", t(20)), ("State", t(2)),
    ("Zip", t(9)), ("ExemptionNumber", t(15)), ("MailAddress1", t(30)), ("MailAddress2", t(30)),
    ("MailCity", t(20)), ("MailState", t(2)), ("MailZIP", t(9)), ("ResAddress1", t(30)), ("ResAddress2", t(30)),
    ("ResCity", t(20)), ("ResState", t(2)), ("ResZIP", t(9)), ("County", t(22)), ("OwnerType", t(1)),
    ("Owner2Name", t(45)), ("Owner2AndOr", t(1)), ("Owner2DL", t(15)), ("Owner3Name", t(45)),
    ("Owner3AndOr", t(1)), ("Owner3Type", t(1)), ("Owner3DL", t(15)), ("OwnerIDNo", t(15)), ("OwnerS1", t(2)),
    ("OwnerM1", t(20)), ("OwnerL1", t(80)), ("License", t(15)), ("FleetSales", t(1)), ("SalvageInd", t(1)),
    ("Migration", t(1)), ("DismantlerNum", t(15)), ("Favorite", t(1)),
]
LIEN = [
    ("Id", i), ("LienCode", t(8)), ("Name", t(55)), ("Address1", t(30)), ("Address2", t(30)), ("City", t(20)),
    ("County", t(22)), ("State", t(2)), ("Zip", t(9)), ("ELTInd", t(1)), ("Private", b), ("Favorite", t(1)),
    ("SortOrder", i), ("Migration", t(1)),
]
INSCO = [("Id", i), ("Code", t(8)), ("Name", t(35)), ("SName", t(20)), ("Migration", t(1))]
DEFAULTS = [("Id", i), ("DefaultName", t(40))] + REGT_TEMPLATE

PRIMARY_ID = [("Primary", "Id", "P")]

# ---- accounting interface (company folder): the column order is the order of the template exchange files ----
# Enciphered passwords are stored as cipher text, much longer than the clear value the clerk types.
CIPHER = 120
STAMP = [("CMF", t(8)), ("Version", i), ("HostVersion", i)]
ADP_INTERFACE = [
    ("CMF", t(20)), ("Version", i), ("HostVersion", i), ("Enabled", b), ("UserID", t(20)), ("LoginName", t(35)),
    ("LoginPassword", t(CIPHER)), ("HostDmsIpAddress", t(35)), ("TimeOut", i), ("GroupName", t(35)),
    ("ProductName", t(15)), ("ProductServerName", t(15)), ("ProductServerPassword", t(CIPHER)), ("PortNumber", t(10)),
    ("PostingOption", t(1)), ("PostingTrigger", t(10)), ("FileVersion", t(10)),
]
RR_INTERFACE = [
    ("CMF", t(20)), ("Version", i), ("HostVersion", i), ("Enabled", b), ("OrigSysID", t(15)), ("ProcSysID", t(25)),
    ("LoginName", t(35)), ("LoginPassword", t(CIPHER)), ("HostDmsIpAddress", t(35)), ("PortNumber", t(15)),
    ("ScriptName", t(35)), ("TimeOut", i), ("BranchNo", t(15)), ("TransCode", t(15)), ("TransOptType", t(15)),
    ("ClientID", t(15)), ("VCFlag", t(10)), ("PostingTrigger", t(10)), ("FileVersion", t(10)),
]
TEMPLATE_DEF = [
    ("SeqNo", i), ("CMF", t(8)), ("Version", i), ("HostVersion", i), ("ElementType", t(20)),
    ("DisplayDescription", t(30)), ("RecSourceID", i), ("RecFieldNo", t(5)), ("StartPos", t(3)), ("EndPos", t(3)),
    ("DataConversion", t(10)), ("ConstantText", t(30)), ("Characteristics", t(50)), ("Protected", b),
    ("ElementTypeCalc", t(20)), ("FileVersion", t(10)),
]
TEMPLATE_HDR = STAMP + [(n, i) for n in (
    "SourceCo", "ReferNoPrefix", "ReferNo", "ReferNoSuffix", "AcctgDate", "BankCode", "JournalNo", "VendorNo",
    "DocType", "JrnlDescPrefix", "JrnlDesc", "JrnlDescSuffix", "M13Flag")] + [("FileVersion", t(10))]
TEMPLATE_DTL = STAMP + [("TargetCo", i), ("AccountNo", i), ("AllocID", i), ("Amount1", t(30))] + [
    (n, i) for n in ("Accrual", "Sign1", "QualifierField1", "QualifierNot1", "QualifierValue1", "ControlNo",
                     "ControlNo2", "PostDescPrefix", "PostDesc", "PostDescSuffix", "Productivity", "StatCount")] + [
    (f + str(n), i) for n in range(2, 6) for f in ("Amount", "Sign", "QualifierField", "QualifierNot",
                                                  "QualifierValue")] + [
    ("TargetCoCalc", t(3)), ("AccountNoCalc", t(20)), ("AccrualCalc", t(20)), ("Sign1Calc", t(20)),
    ("Amount1Calc", t(20)), ("ControlNoCalc", t(20)), ("ControlNo2Calc", t(20)), ("PostDescCalc", t(20)),
    ("FileVersion", t(10))]
POST_STATUS = [
    ("VoucherSeqDate", t(10)), ("Reference", t(20)), ("SourceCo", t(10)), ("VoucherDate", t(10)),
    ("TransactionDate", t(10)), ("TransactionID", t(30)), ("DebitAmount", t(12)), ("CreditAmount", t(12)),
    ("Status", t(30)), ("ErrorCount", i), ("ErrorMessage", memo)] + [
    (step + kind, memo) for step in ("StartWIP", "TransWIP", "PostWIP", "ErrorMsg", "XOQDoc")
    for kind in ("Request", "Reply")]
# Passwords of the DMS log-ons are kept enciphered; only what is sent to the host carries them in clear.
ACCT_PASSWORDS = {"LoginPassword", "ProductServerPassword"}

APPOINTMENT = [
    ("KeyId", t(38)), ("UserId", t(8)), ("StartDate", date), ("StartTime", (10, 0)), ("EndDate", date),
    ("EndTime", (10, 0)), ("Description", t(120)), ("AlarmEnabled", b), ("AlarmAdvance", i), ("Dismissed", b)]

TABLES = [
    # (logical name, file, alias, fields, indexes, encrypted)
    ("Lookup", "Lookup.db", "TBLS",
     [("TableName", t(20)), ("Code", t(20)), ("Description", t(60)), ("SortOrder", i)],
     [("ixLookup", "TableName;Code", "")], set()),
    ("Make", "Make.db", "TBLS",
     [("DMVMakeCode", t(5)), ("FullName", t(30)), ("PolkMakeCode", t(10))],
     [("ixPolkMake", "PolkMakeCode", "")], set()),
    ("Body", "Body.db", "TBLS",
     [("PABodyCode", t(4)), ("PABodyDesc", t(30)), ("PolkBodyCode", t(10)), ("ExceptionHandling", t(10))],
     [("ixPolkBody", "PolkBodyCode", "")], set()),
    ("ZipCodes", "ZipCodes.db", "TBLS",
     [("zipcode", t(5)), ("city", t(30)), ("state", t(2)), ("county", t(30)), ("zipseq", i)],
     [("ixZip", "zipcode", "")], set()),
    ("CITYLOOKUP", "CITYLOOKUP.db", "TBLS",
     [("City", t(30)), ("ZipCode", t(5)), ("CityLookUp", t(30))], [("ixCityZip", "ZipCode", "")], set()),
    # The fee-exempt bodies a deal's "Fee Exempt Code" is picked from: the code goes into the deal's Tax column
    # (6 characters), so a code is no longer; the other widths are chosen as for the other reference tables.
    ("FeeExempt", "FeeExempt.db", "TBLS",
     [("Code", t(6)), ("Description", t(60)), ("City", t(20)), ("Zip", t(9))], [("ixFeeExemptCode", "Code", "")],
     set()),
    ("Company", "Company.db", "DATA", COMPANY, PRIMARY_ID, set()),
    ("Owner", "Owner.db", "DATA", OWNER, PRIMARY_ID + [("ixOwnerName", "Name", "C")], set()),
    ("Lien", "Lien.db", "DATA", LIEN, PRIMARY_ID + [("ixLienCode", "LienCode", "")], set()),
    ("InsCo", "InsCo.db", "DATA", INSCO, PRIMARY_ID, set()),
    ("DealerMake", "Make.db", "DATA", [("ShortName", t(10)), ("FullName", t(30))],
     [("Primary", "ShortName", "P")], set()),
    ("ZipCity", "ZipCity.db", "DATA",
     [("ZipCode", t(5)), ("City", t(30)), ("State", t(2)), ("County", t(30))], [("ixZipCity", "ZipCode", "")],
     set()),
    # A control number names one deal: unique among the registrations; the archive and the staging table keep
    # theirs as they come (the record variants tell the three apart).
    ("Regt", "Regt.db", "COMPANY", REGT,
     PRIMARY_ID + [("ixControl", "Control", "", "Pg Import"), ("ixControl", "Control", "U", "Regt")],
     REGT_ENCRYPTED, "Regt"),
    ("Regt", "RegtPg.db", "COMPANY", None, None, None, "Pg"),
    ("Regt", "RegtImport.db", "COMPANY", None, None, None, "Import"),
    # The one row "Test Printer" prints a certificate from, kept out of the registrations.
    ("Regt", "RegtTest.db", "COMPANY", None, None, None, "Test"),
    ("RegtComm", "RegtComm.db", "COMPANY",
     [("Id", i), ("Control", t(8)), ("CommDate", (DT, 0)), ("TransType", t(4)), ("TransStat", t(2)),
      ("UserId", t(8)), ("Comment", memo)],
     PRIMARY_ID + [("ixControl", "Control", "")], set()),
    ("Inquiry", "Inquiry.db", "COMPANY", INQUIRY, PRIMARY_ID + [("ixReference", "Reference", "")], set()),
    ("Inquiry", "InquiryArch.db", "COMPANY", None, None, None),
    ("Defaults", "Defaults.db", "COMPANY", DEFAULTS, PRIMARY_ID + [("ixDefaultName", "DefaultName", "C")],
     set()),
    ("STATIONS", "STATIONS.DB", "COMPANY",
     [("IvStationIdCode", (AI, 0)), ("Name", t(35)), ("IvTerminalId", t(8))],
     [("Primary", "IvStationIdCode", "P"), ("ixStationName", "Name", "U")], set()),
    # The clerks' appointments, shared by every workstation and company. A key is a generated unique id, so
    # that two workstations adding at once never meet; ranges are read by user and start date.
    ("Appointment", "Appointment.db", "DATA", APPOINTMENT,
     [("Primary", "KeyId", "P"), ("ixUserStart", "UserId;StartDate", "")], set()),
    # A broadcast appointment dismissed by one clerk stays due for the others: one row per clerk who dismissed it.
    ("ApptDismissed", "ApptDismissed.db", "DATA", [("KeyId", t(38)), ("UserId", t(8))],
     [("Primary", "KeyId;UserId", "P")], set()),
    ("AdpAcctgIntrfc", "AdpAcctgIntrfc.DB", "COMPANY", ADP_INTERFACE, [], ACCT_PASSWORDS),
    ("RrAcctgIntrfc", "RrAcctgIntrfc.DB", "COMPANY", RR_INTERFACE, [], ACCT_PASSWORDS),
    ("AIPostTmpltDef", "AIPostTmpltDef.DB", "COMPANY", TEMPLATE_DEF,
     [("Primary", "SeqNo", "PU"), ("DisplayDescriptionIndex", "ElementType;DisplayDescription", "C")], set()),
    ("AIPostTmpltHdr", "AIPostTmpltHdr.DB", "COMPANY", TEMPLATE_HDR, [], set()),
    ("AIPostTmpltDtl", "AIPostTmpltDtl.DB", "COMPANY", TEMPLATE_DTL, [], set()),
    ("AIPostStatus", "AIPostStatus.DB", "COMPANY", POST_STATUS,
     [("Primary", "VoucherSeqDate", "PU"), ("VoucherDateIndex", "VoucherSeqDate", "C")], set()),
]

# The registration list reads a screenful at a time in the order of the column a clerk sorts on (the columns of
# the list's shipped layout) and searches the first owner's last name: each has an index of its own, so that a
# screenful costs the same at any number of deals. The archive and the staging table share them.
REGT_LIST_INDEXES = [("ix" + field, field, "") for field in (
    "Own1LastName", "TransStatDesc", "VehColor", "VehVIN", "VehYear", "VehMake", "Plate", "PlateTagCodeDesc",
    "NotaryDate", "TankDate", "DMVDate")]
# The list's "Name" column shows the owner's name but sorts by the last name (the lessor's for a lease), then the
# first name, then the name shown, each without regard to case: its index holds those terms, written exactly as the
# list orders by them (SQLite uses an index of terms only for the same terms).
NAME_SORT_TERMS = [
    "trim(ifnull(iif(Own1Type GLOB 'L*',LeaseName,Own1LastName),''))",
    "trim(ifnull(iif(Own1Type GLOB 'L*',iif(LeaseNameType='C','',LeaseFirstName),iif(Own1Type='C','',Own1FirstName)),''))",
    "NameDesc"]
REGT_LIST_INDEXES.append(("ixNameSort", ";".join(NAME_SORT_TERMS), "EC"))
# The quick filter finds the deals whose name holds the text typed, anywhere in it: a contains-index (option S) of
# each name column a clerk searches keeps that from reading every deal. The current table and the archive only:
# the staging table's rows are never searched.
REGT_LIST_INDEXES += [("ix" + field + "Contains", field, "S", "Regt Pg") for field in ("NameDesc", "Own1LastName")]
TABLES = [(name, file_, alias, cols, indexes + REGT_LIST_INDEXES if name == "Regt" and indexes else indexes, enc,
           *variant)
          for name, file_, alias, cols, indexes, enc, *variant in TABLES]

TABLES_NOTES = """\
# ddTables.csv: one row per table the program owns. Written by tools/dictionary/make_dictionary.py; edit there.
# Regt, RegtPg (the registration archive) and RegtImport (the staging table of imported deals) share the logical
# definition "Regt"; Inquiry and InquiryArch share "Inquiry". The record variants Regt, Pg and Import of the three
# (at most 10 characters) let the control number's index be unique in Regt alone.
# "DealerMake" is the dealer's own make list Make.db in DATA; the reference make table Make.db lies in TBLS.
# The fee tables Fees.db and FeesArchive.db and the table DefTemplate.db are not defined: nothing reads or writes them.
"""
FIELDS_NOTES = """\
# ddFields.csv: the fields and indexes of every table of ddTables.csv. Written by tools/dictionary/make_dictionary.py.
# DbFieldType codes: 1 string (DbFieldLen = width), 2 small integer, 3 integer, 5 Boolean, 7 currency, 9 date, 11 date-time, 14 auto-increment, 16 memo.
# Rows whose Field Idea starts with "__Index" are indexes: DbFieldName = index name, Description = its fields, DbFieldType = options (P primary, U unique, C case-insensitive, E terms: Description holds SQL terms over the columns, S contains-index: finds the rows whose text column holds a text anywhere in it).
# Regt, Inquiry and Company columns and widths are those of the record descriptions; encrypted owner fields carry Encryption Y.
# Chosen here because only column names are given (sizes fit a PA clerk's data: names 45, addresses 30, cities 20, counties 22, ZIP 9, codes 8):
#   Owner, Lien, InsCo, DealerMake, ZipCity, Lookup, Make, Body, ZipCodes, CITYLOOKUP, STATIONS and the inquiry columns without a stated type.
# Appointment and ApptDismissed have no given layout: a generated key of 38, the user id of 8 as in Regt, a subject of 120.
# RegtComm (the registration communication table) has no given columns: it keeps one line per exchange of a deal (Id, Control, CommDate, TransType, TransStat, UserId, Comment).
#   Memo fields declare 240 (the part of a memo kept in the row; the text itself is not limited).
"""


def q(value):
    value = str(value)
    if value == "" or any(c in value for c in ' ,"') or any(ord(c) < 33 for c in value):
        if value == "":
            return ""
        return '"' + value.replace('"', '""') + '"'
    return value


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
    tables = [q(x) for x in ["TableName", "Table Idea", "Alias", "DBRecordVariants", "File Name", "MigrationSQL"]]
    trows = [",".join(tables)]
    fields = [q(x) for x in ["TableName", "Field Idea", "Description", "Hint", "DbOrder", "DbFieldName",
                               "DbFieldType", "DbFieldLen", "DbRecordVariants", "ParseSNum", "ParseFNum",
                               "ParseFName", "ParseFtype", "Encryption"]]
    frows = [",".join(fields)]
    for name, file_, alias, cols, indexes, encrypted, *variant in TABLES:
        trows.append(",".join(q(x) for x in [name, file_, alias, "".join(variant), "", ""]))
        if cols is None:
            continue
        for pos, (field, (code, size), *variants) in enumerate(cols):
            frows.append(",".join(q(x) for x in [name, field, "", "", pos * 10, field, code, size,
                                                 "".join(variants), "", "", "", "", "Y" if field in encrypted else ""]))
        for pos, (ix, ixfields, options, *variants) in enumerate(indexes):
            # Rows are keyed by their Field Idea: a second index of the same name (for other record variants)
            # names its variants there too.
            idea = "__Index " + ix
            if any(other[0] == ix for other in indexes[:pos]):
                idea += " " + "".join(variants)
            frows.append(",".join(q(x) for x in [name, idea, ixfields, "", 9900 + pos, ix, options, 0,
                                                 "".join(variants), "", "", "", "", ""]))
    with open(os.path.join(root, "ddTables.csv"), "w", newline="") as out:
        out.write(TABLES_NOTES + "\r\n".join(trows) + "\r\n")
    with open(os.path.join(root, "ddFields.csv"), "w", newline="") as out:
        out.write(FIELDS_NOTES + "\r\n".join(frows) + "\r\n")


if __name__ == "__main__":
    main()
