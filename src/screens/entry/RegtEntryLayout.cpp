/*
 * Describes the registration screen as data: each control is a row giving its page, the box it
 * sits in, its kind, its name, the record column it is bound to and its caption. Most rows are
 * written by hand in one table; a shared fee block is then stamped onto three pages with names
 * made up at run time. The joined list is built once, on the first request, and callers get a
 * reference to that one copy. The list of bound columns is derived from it, so a column named in a
 * new row is picked up there without a second edit. Pages and controls are linked only by the page
 * name, which must be spelled alike in both tables.
 */
#include "screens/entry/RegtEntryLayout.h"

#include <QSet>

namespace
{
using K = TCtlKind;
// The flag is set row by row, not by column. The owner's state is read-only on the Owner and
// Renewal pages, for example, while the rows for the same OwnState column on the Salvage and
// Duplicate pages carry no flag. Changing one page's row leaves the others as they are.
constexpr unsigned RO = cfReadOnly;
// Marks single controls, such as the second owner's ID, licence state and birth date. Each needs
// its own flag: hiding one row says nothing about its neighbours in the same box.
constexpr unsigned HID = cfHidden;
// Kept apart from the flag for a single control because it concerns the panel that holds the
// control. One row uses it, the destination state in pnlDestState.
constexpr unsigned PANEL_HID = cfPanelHidden;

// Values are positional: page, box, kind, control name, column, caption, then an optional number
// and optional flags. A row that needs a flag but no number must still write 0 first, as the
// owner's state does with "State:", 0, RO; otherwise the flag would be taken for the number. Go by
// the caption, not the column name, to learn what a column holds: VehDoors carries title check
// digits and Own1MiddleName a date of birth, while the first owner's middle name is in
// OwnA1MiddleName. Several columns also serve unrelated controls: Lease1Sex is the duplicate
// reason on one page and the loaner box on another, and Lien2State is both a destination state and
// the second lienholder's state. Before changing what a control writes, search the table for its
// column.
const TRegtControl kControls[] = {
    // ---- Salvage Title
    {"tbsSalvage", "Owners", K::Edit, "edtfirstname", "Own1FirstName", "First Name :"},
    {"tbsSalvage", "Owners", K::Edit, "edtMiddleName", "OwnA1MiddleName", "Middle :"},
    {"tbsSalvage", "Owners", K::Editable, "cbLastName", "Own1LastName", "Last Name :"},
    {"tbsSalvage", "Owners", K::Editable, "cbOwnerType", "Own1Type", "Owner Type :"},
    {"tbsSalvage", "Owners", K::Edit, "edtsalvageaddress1", "OwnAddress1", "Address 1 :"},
    {"tbsSalvage", "Owners", K::Edit, "edtsalavageaddress2", "OwnAddress2", "Address 2 :"},
    {"tbsSalvage", "Owners", K::Edit, "edtsalvageZip", "OwnZip", "Zip :"},
    {"tbsSalvage", "Owners", K::Editable, "cbSalvageCity", "OwnCity", "City :"},
    {"tbsSalvage", "Owners", K::Edit, "edtsalvageState", "OwnState", "State :"},
    {"tbsSalvage", "Vehicle", K::Edit, "edtOdometer", "VehOdom", "Odometer Reading :"},
    {"tbsSalvage", "Vehicle", K::Combo, "cbOdomStatus", "VehOdomStatus", "Odometer Status :"},
    {"tbsSalvage", "Vehicle", K::Edit, "edtSalvageTitle", "TitleNum", "Title :"},
    {"tbsSalvage", "Vehicle", K::Edit, "edtSalvageCheckDigit", "VehDoors", "Title Check Digit :"},
    {"tbsSalvage", "Vehicle", K::Combo, "cbReassignCode", "VehTransmissionType", "Reassign Code :"},
    {"tbsSalvage", "Vehicle", K::Combo, "cbReconstructcode", "VehRecallInd", "Reconstructed Code :"},
    {"tbsSalvage", "Vehicle", K::Combo, "cbLienHolders", "LienNames", "No. of Non-ELT Lienholders :"},
    // ---- Duplicate Title
    {"tbsDuplicate", "Duplicate Title", K::Edit, "edtTitle", "OutOfStateTitle", "Title :", 8},
    {"tbsDuplicate", "Duplicate Title", K::Edit, "edtCheckDigits", "VehDoors", "Title Check Digits :"},
    {"tbsDuplicate", "Duplicate Title", K::Editable, "cmbReason", "Lease1Sex", "Duplicate Reason :"},
    {"tbsDuplicate", "Duplicate Title", K::Check, "chkDupTtlAddrUpdate", "Lease2Sex", "Change Address"},
    {"tbsDuplicate", "Update Address", K::Edit, "edtAddress1", "OwnAddress1", "Address 1 :"},
    {"tbsDuplicate", "Update Address", K::Edit, "edtAddress2", "OwnAddress2", "Address 2 :"},
    {"tbsDuplicate", "Update Address", K::Edit, "edtZip", "OwnZip", "Zip :"},
    {"tbsDuplicate", "Update Address", K::Editable, "cmbCity", "OwnCity", "City :"},
    {"tbsDuplicate", "Update Address", K::Edit, "edtState", "OwnState", "State :"},
    // ---- Correct Name/Address
    {"tbsCT", "Correct Name/Address", K::Edit, "edtCoVin", "VehVIN", "VIN:", 21},
    {"tbsCT", "Correct Name/Address", K::Combo, "cbCoChangeType", "OwnExempt", "Correction Type:"},
    // ---- Vehicle
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehVIN", "VehVIN", "VIN:", 21},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehYear", "VehYear", "Model Year:", 4},
    {"tbsVehicle", "Vehicle", K::Editable, "cbVehMake", "VehMake", "Make:", 5},
    {"tbsVehicle", "Vehicle", K::Combo, "cbVehBody", "VehBody", "Body:"},
    {"tbsVehicle", "Vehicle", K::Combo, "cbVehFuelType", "VehFuel", "Fuel Type:"},
    {"tbsVehicle", "Vehicle", K::Combo, "cbVehStatus", "VehicleStatus", "Status:"},
    {"tbsVehicle", "Vehicle", K::Combo, "cbVehBrands", "VehCond", "Condition:"},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehOdom", "VehOdom", "Odometer Reading:", 6},
    {"tbsVehicle", "Vehicle", K::Combo, "cbVehOdomStatus", "VehOdomStatus", "Odometer Status:"},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehDisp", "VehEmptyWeight", "Unladen Weight:", 6},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehGCW", "VehGrossCombWeight", "GCW:", 6},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehGVW", "VehGrossWeight", "Reg GVW:", 6},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehGVWR", "EmisOdom", "GVWR:", 6},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehGCWR", "VehGVW", "GCWR:", 6},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehAxles", "VehAxle", "No of Axles:"},
    {"tbsVehicle", "Vehicle", K::Edit, "edtSeats", "TradePlateType", "Seats:", 3},
    {"tbsVehicle", "Vehicle", K::Edit, "edtVehOriWeight", "TradeOdom", "Original Truck Weight:"},
    {"tbsVehicle", "gbTwoStageVeh", K::Check, "dcbTwoStageVeh", "Lease2Sex", "2 Stage Vehicle"},
    {"tbsVehicle", "pnlDestState", K::Combo, "dbStateToBeTitled", "Lien2State", "Destination State:", 0, PANEL_HID},
    {"tbsVehicle", "Title", K::Edit, "edtVehPrevTitleNo", "OutOfStateTitle", "Title Number:", 10},
    {"tbsVehicle", "Title", K::Combo, "cbVehDealerOwned", "OwnCheck", "Dealer Owned:"},
    {"tbsVehicle", "Title", K::Combo, "cbVehPrevState", "VehPrevTitleNum", "Previous Title State:"},
    {"tbsVehicle", "Title Brands", K::Combo, "cbVehTitleBrand", "OwnLocState", "Title Brand.:"},
    {"tbsVehicle", "Title Brands", K::Edit, "edtVehStationNo", "Own1TimeZIP", "Station No:", 4},
    {"tbsVehicle", "Title Brands", K::Edit, "edtVehMechanicNo", "Own2Character", "Mechanic No:", 8},
    {"tbsVehicle", "Title Brands", K::Edit, "edtVehReviewNo", "InsAgentPhone", "Reviewer No:", 8},
    {"tbsVehicle", "Title Brands", K::Edit, "edtAppValue", "OwnA2Suffix", "Appraisal Value (Flood Only) :", 21},
    {"tbsVehicle", "Title Brands", K::Edit, "edtAppCost", "OwnLocZIP", "Cost:", 4},
    {"tbsVehicle", " Insurance", K::Editable, "cbVehInsName", "InsAgent", "Company Name:"},
    {"tbsVehicle", " Insurance", K::Editable, "cbVehInsCode", "InsCode", "Code:"},
    {"tbsVehicle", " Insurance", K::Edit, "edtVehInsPolicy", "InsAgentNo", "Policy:"},
    {"tbsVehicle", " Insurance", K::Date, "dtVehInsEffDate", "InsEffDate", "Effective Date:"},
    {"tbsVehicle", " Insurance", K::Date, "dtVehInsExpDate", "InsExpDate", "Expiration Date:"},
    // ---- Owner
    {"tbsOwner", "Owners", K::Combo, "cbOwnerCount", "OwnNames", "No of Owners:"},
    {"tbsOwner", "Owners", K::Combo, "cbOwner1Type", "Own1Type", "Owner Type:"},
    {"tbsOwner", "Owners", K::Edit, "edtOwner1FName", "Own1FirstName", "First Name:"},
    {"tbsOwner", "Owners", K::Edit, "edtOwner1MName", "OwnA1MiddleName", "Middle:"},
    {"tbsOwner", "Owners", K::Editable, "cbOwner1LName", "Own1LastName", "Last Name:"},
    {"tbsOwner", "Owners", K::Combo, "cbOwner2Type", "Own2Type", "Co-Owner Type:"},
    {"tbsOwner", "Owners", K::Edit, "edtOwner2FName", "Own2FirstName", "First Name:"},
    {"tbsOwner", "Owners", K::Edit, "edtOwner2MName", "OwnA2MiddleName", "Middle:"},
    {"tbsOwner", "Owners", K::Editable, "cbOwner2LName", "Own2LastName", "Last Name:"},
    {"tbsOwner", "Owners", K::Edit, "edtOwnerAddress1", "OwnAddress1", "Address 1:", 23},
    {"tbsOwner", "Owners", K::Edit, "edtOwnerAddress2", "OwnAddress2", "Address 2:", 23},
    {"tbsOwner", "Owners", K::Edit, "edtOwnerZip", "OwnZIP", "Zip:"},
    {"tbsOwner", "Owners", K::Editable, "cbOwnerCity", "OwnCity", "City:"},
    {"tbsOwner", "Owners", K::Edit, "edtOwnerState", "OwnState", "State:", 0, RO},
    {"tbsOwner", "Owners", K::Combo, "cbOwnerJoint", "OwnConnect", "Joint Tenant:"},
    {"tbsOwner", "Owners", K::Combo, "cbOwnerRetired", "RetiredCode", "Retired Owner:"},
    {"tbsOwner", "pnlOwn1", K::Edit, "edtOwn1ID", "OwnSupp2", "Owner ID:"},
    {"tbsOwner", "pnlOwn1", K::Combo, "cbOwn1LicenseState", "Own1LicState", "License State:"},
    {"tbsOwner", "pnlOwn1", K::Date, "dbeDOB1", "Own1MiddleName", "DOB:"},
    {"tbsOwner", "pnlOwn2", K::Edit, "edtOwn2ID", "Own2ID", "Owner ID:", 0, HID},
    {"tbsOwner", "pnlOwn2", K::Combo, "cbOwn2LicenseState", "Own2LicState", "License State:", 0, HID},
    {"tbsOwner", "pnlOwn2", K::Date, "dbeDOB2", "Own2MiddleName", "DOB:", 0, HID},
    {"tbsOwner", "pnlPhone", K::Edit, "edtOwn1Phone", "OwnA1Suffix", "Phone:", 0, HID},
    {"tbsOwner", "gbOutOfCountry", K::Check, "dcbOutOfCountry", "OwnExempt", "Out of Country"},
    {"tbsOwner", "gbOutOfCountry", K::Check, "dcbIsLoaner", "Lease1Sex", "Is Loaner"},
    {"tbsOwner", "gbOutOfCountry", K::Combo, "cbCoState", "LeaseMailZip", "DLDV EXCEPTION :"},
    {"tbsOwner", "grpPOA1", K::Check, "chkPOAOwn1", "Own1POA", "POA DLDV"},
    {"tbsOwner", "grpPOA2", K::Check, "chkPOAOwn2", "Own2POA", "POA DLDV"},
    {"tbsOwner", "grpPOA2", K::Combo, "cmbOwnState", "RepDecal", "DLDV EXCEPTION :"},
    {"tbsOwner", "pnlOwner", K::Edit, "edtOwnerCustNo", "Own1ID", "Customer Number:"},
    {"tbsOwner", "pnlOwner", K::Edit, "edtOwnerStockNo", "EmisStationNum", "Stock No:"},
    // ---- Lessee
    {"tbsLessee", "Lessee", K::Combo, "cbLesseeCount", "LeaseNames", "No of Lessees:"},
    {"tbsLessee", "Lessee", K::Combo, "cbLessee1Type", "LeaseNameType", "Lessee Type:"},
    {"tbsLessee", "Lessee", K::Edit, "edtLessee1FName", "LeaseFirstName", "First Name:"},
    {"tbsLessee", "Lessee", K::Edit, "edtLessee1MName", "LeaseMiddleName", "Middle:"},
    {"tbsLessee", "Lessee", K::Editable, "edtLessee1LName", "LeaseName", "Last Name:"},
    {"tbsLessee", "Lessee", K::Combo, "cbLessee2Type", "Lease2NameType", "Co-Lessee Type:"},
    {"tbsLessee", "Lessee", K::Edit, "edtLessee2FName", "Lease2FirstName", "First Name:"},
    {"tbsLessee", "Lessee", K::Edit, "edtLessee2MName", "Lease2MiddleName", "Middle:"},
    {"tbsLessee", "Lessee", K::Editable, "edtLessee2LName", "Lease2Name", "Last Name:"},
    {"tbsLessee", "Lessee", K::Combo, "cbLesseeMailInfo", "LeaseMail", "Mailing Information:"},
    {"tbsLessee", "Lessee", K::Combo, "cbCLState", "LeaseCheck", "DLDV EXCEPTION :"},
    {"tbsLessee", "grpPOA3", K::Check, "chkPOALesse1", "Lesse1POA", "POA DLDV"},
    {"tbsLessee", "grpPOA4", K::Check, "chkPOALessee2", "Lesse2POA", "POA DLDV"},
    {"tbsLessee", "grpPOA4", K::Combo, "cmbLseState", "LeaseSupp1", "DLDV EXCEPTION :"},
    {"tbsLessee", "Address", K::Edit, "edtLesseeAddress1", "LeaseAddress", "Address 1:", 23},
    {"tbsLessee", "Address", K::Edit, "edtLesseeAddress2", "LeaseMailAddress", "Address 2:", 23},
    {"tbsLessee", "Address", K::Edit, "edtLesseeZip", "LeaseZIP", "Zip:"},
    {"tbsLessee", "Address", K::Editable, "cbLesseeCity", "LeaseCity", "City:"},
    {"tbsLessee", "Address", K::Edit, "edtLesseeState", "LeaseState", "State:", 0, RO},
    {"tbsLessee", "Address", K::Combo, "cbLesseeRelation", "OwnSupp1", "Relation to Applicant:"},
    {"tbsLessee", "pnlLessee", K::Edit, "edtLesseeCustNo", "Own1ID", "Customer Number:"},
    {"tbsLessee", "pnlLessee", K::Edit, "edtLesseeStockNo", "EmisStationNum", "Stock No:"},
    // ---- Sales
    {"tbsSales", "Sales", K::Edit, "edtSalesPurchasePrice", "Warranty", "Purchase Price:", 9},
    {"tbsSales", "Sales", K::Edit, "edtSalesPrice", "cNetPrice", "Taxable Sales Price:", 9, RO},
    {"tbsSales", "Sales", K::Edit, "edtSalesTaxCredit", "ExtraTax", "Sales Tax Credits:", 9},
    {"tbsSales", "Sales", K::Date, "dtSalesPurchaseDate", "NotaryDate", "Purchase Date:"},
    {"tbsSales", "Sales", K::Edit, "edtSalesTradeAmount", "TradeAmount", "Trade In Amount:", 8},
    {"tbsSales", "Sales", K::Edit, "edtSalesTradeAllowance", "DockTax", "Allowance:", 8},
    {"tbsSales", "Sales", K::Editable, "cbSalesTaxExemptCode", "Tax", "Fee Exempt Code:"},
    {"tbsSales", "Sales", K::DescCode, "cbSalesTaxExemption", "ExemptCode", "Tax Exemption Reason:"},
    {"tbsSales", "Sales", K::Edit, "edtSalesTaxExemption", "ExemptNumber", "Tax Exemption Number:"},
    {"tbsSales", "Trade-in", K::Edit, "edtTradeVIN", "TradeVIN", "VIN:", 21},
    {"tbsSales", "Trade-in", K::Edit, "edtTradeYear", "TradeYear", "Model Year:", 4},
    {"tbsSales", "Trade-in", K::Combo, "cbTradeMake", "TradeMake", "Make:"},
    {"tbsSales", "Trade-in", K::Editable, "cbTradeBody", "TradeBody", "Vehicle Body:"},
    {"tbsSales", "Trade-in", K::Combo, "cbTradeCondition", "TradeCond", "Condition:"},
    {"tbsSales", "pnlInTransit", K::Date, "dtSalesPurchaseDateInTransit", "NotaryDate", "Purchase Date:", 0, HID},
    // ---- Lien
    {"tbsLien", "Lienholder 1", K::Editable, "cbLien1FIN", "Lien1FirstName", "FIN#:"},
    {"tbsLien", "Lienholder 1", K::Editable, "cbLien1MName", "Lien1LastName", "Name:"},
    {"tbsLien", "Lienholder 1", K::Edit, "edtLien1Address1", "Lien1Address", "Address 1:", 23},
    {"tbsLien", "Lienholder 1", K::Edit, "edtLien1Address2", "LienA1MiddleName", "Address 2:"},
    {"tbsLien", "Lienholder 1", K::Edit, "edtLien1Zip", "Lien1ZIP", "Zip:"},
    {"tbsLien", "Lienholder 1", K::Editable, "cbLien1City", "Lien1City", "City:"},
    {"tbsLien", "Lienholder 1", K::Edit, "edtLien1State", "Lien1State", "State:", 0, RO},
    {"tbsLien", "Lienholder 2", K::Editable, "cbLien2FIN", "Lien2FirstName", "FIN#:"},
    {"tbsLien", "Lienholder 2", K::Editable, "cbLien2MName", "Lien2LastName", "Name:"},
    {"tbsLien", "Lienholder 2", K::Edit, "edtLien2Address1", "Lien2Address", "Address 1:", 23},
    {"tbsLien", "Lienholder 2", K::Edit, "edtLien2Address2", "LienA2MiddleName", "Address 2:"},
    {"tbsLien", "Lienholder 2", K::Edit, "edtLien2Zip", "Lien2ZIP", "Zip:"},
    {"tbsLien", "Lienholder 2", K::Editable, "cbLien2City", "Lien2City", "City:"},
    {"tbsLien", "Lienholder 2", K::Edit, "edtLien2State", "Lien2State", "State:", 0, RO},
    {"tbsLien", "pnlLien", K::Combo, "cbLienCount", "LienNames", "No of Lienholders:"},
    {"tbsLien", "gbLien", K::Check, "chkLienVerified", "LienCheck", "Lien Verified"},
    {"tbsLien", "Lien Maintenace", K::Radio, "grplienselection", "Lien2Supp", "", 0, HID},
    {"tbsLien", "Lien Maintenace", K::Edit, "edtLienTitle", "OutOfStateTitle", "Title Number:", 10},
    {"tbsLien", "Lien Maintenace", K::Edit, "edtLienVIN", "VehVIN", "VIN:", 21},
    {"tbsLien", "Lien Maintenace", K::Combo, "cmbLienTransType", "PlateTagCode", "Transaction:"},
    {"tbsLien", "Lien Maintenace", K::Date, "edtLienExpDate", "InsExpDate", "Expiration Date:"},
    // ---- Plate
    {"tbsPlate", "Plate", K::Combo, "cbTransType", "PlateTagCode", "Transaction Type:"},
    {"tbsPlate", "Plate", K::Combo, "cbPlateType", "PlateType", "Plate Type:"},
    {"tbsPlate", "Plate", K::Edit, "edtIssuePlate", "Plate", "Issue Plate Number:", 9},
    {"tbsPlate", "Plate", K::Edit, "edtTransferPlate", "RepPlate", "Transfer Plate Number:", 9},
    {"tbsPlate", "Plate", K::Edit, "edtTransferTitle", "lease1id", "Transfer Title Number:", 9},
    // The plate colour itself; the previous plate's colour is the next list (the same caption twice misled).
    {"tbsPlate", "Plate", K::Combo, "cbPlateColor", "PlateEmissionCode", "Plate Color:"},
    {"tbsPlate", "Plate", K::Combo, "cbPreviousPlateColor", "LeaseChg2", "Previous Plate Color:"},
    {"tbsPlate", "Plate", K::Combo, "cbReissueReason", "VehTransmissionType", "Reissue Reason Code:"},
    {"tbsPlate", "Plate", K::Combo, "cbRegYear", "Own2Sex", "Reg Year:"},
    {"tbsPlate", "Plate", K::Date, "dtPlatePrevExp", "MultiExpDate", "Previous Expiration Date:"},
    {"tbsPlate", "Plate", K::Date, "dtPlateExpDate", "PlateExpDate", "Expiration Date:"},
    {"tbsPlate", "Plate", K::Edit, "edtDupRegistration", "EmisTestType", "Duplicate Registration Card:"},
    {"tbsPlate", "Plate", K::Edit, "edtPlateStickerNo", "Sticker", "Sticker Number:", 8, RO},
    {"tbsPlate", "Plate", K::Edit, "edtPlateWeightSticker", "Unsticker", "Weight Sticker:", 8, RO},
    {"tbsPlate", "Plate", K::Edit, "edtWeightClass", "VehicleClass", "Wgt Class:", 8, RO},
    // ---- Renewal
    {"tbsRenewal", "gbRenewal", K::Combo, "cbRenTransType", "PlateTagCode", "Trans Type:"},
    {"tbsRenewal", "gbRenewal", K::Combo, "cbRenPlateType", "PlateType", "Plate Type:"},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenIssuePlate", "Plate", "Plate No:", 9},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtReIssePlate", "RepPlate", "Rep Plate No:", 9},
    {"tbsRenewal", "gbRenewal", K::Combo, "cbReissuRORsn", "RepPlateType", "Reason Code:"},
    {"tbsRenewal", "gbRenewal", K::Combo, "cbReissueROType", "VehRecallInd", "Reissue Material Type:"},
    {"tbsRenewal", "gbRenewal", K::Combo, "dtRenPlateColor", "PlateEmissionCode", "Plate Color:"},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenVIN", "VehVIN", "VIN:", 21},
    {"tbsRenewal", "gbRenewal", K::Date, "dtRenPlateExp", "PlateExpDate", "Expiration Date:"},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenDupRegi", "EmisTestType", "Title No:"},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenTitleNo", "lease1id", "Title No:", 9},
    {"tbsRenewal", "gbRenewal", K::Combo, "cbRenODTF", "OwnSurvivor", "ODTF / VTF:"},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenGVW", "VehGrossWeight", "Reg GVW:", 9},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenGCW", "VehGrossCombWeight", "Reg GCW:", 9},
    {"tbsRenewal", "gbRenewal", K::Edit, "CDVDBEdit1", "VehAxle", "No of Axles:"},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenPrice", "Warranty", "Purchase Price:", 9},
    {"tbsRenewal", "gbRenewal", K::Date, "dtPurDate", "NotaryDate", "Purchase Date:"},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtRenWeightSticker", "Unsticker", "Wgt Sticker:", 8, RO},
    {"tbsRenewal", "gbRenewal", K::Edit, "edtWgtClass", "VehicleClass", "Wgt Class:", 9, RO},
    {"tbsRenewal", "grpWeightClass", K::Check, "chbWeightClass", "VehWeightOverride", "Change Weight Class"},
    {"tbsRenewal", "grpWeightClass", K::Combo, "CDVDBComboBox1", "Own2Sex", "Reg Year:"},
    {"tbsRenewal", "grpWeightClass", K::Edit, "edtRenStickerNo", "Sticker", "Sticker No:", 8, RO},
    {"tbsRenewal", "grpWeightClass", K::Combo, "cbPrevPltColorReg", "LeaseChg2", "Previous Plate Color:"},
    {"tbsRenewal", " Insurance", K::Editable, "cbRenInsCoName", "InsAgent", "Company Name:"},
    {"tbsRenewal", " Insurance", K::Editable, "cbRenInsCode", "InsCode", "Code:"},
    {"tbsRenewal", " Insurance", K::Edit, "edtRenInsPolicy", "InsAgentNo", "Policy:"},
    {"tbsRenewal", " Insurance", K::Date, "dtRenEffectiveDate", "InsEffDate", "Effective From:"},
    {"tbsRenewal", " Insurance", K::Date, "dtRenExpirationDate", "InsExpDate", "To:"},
    {"tbsRenewal", " Residential / Company Address", K::Edit, "edtRenOwnerAddress1", "OwnAddress1", "Address 1:", 23},
    {"tbsRenewal", " Residential / Company Address", K::Edit, "edtRenOwnerAddress2", "OwnAddress2", "Address 2:", 23},
    {"tbsRenewal", " Residential / Company Address", K::Edit, "edtRenOwnerZip", "OwnZIP", "Zip:"},
    {"tbsRenewal", " Residential / Company Address", K::Editable, "cbRenOwnerCity", "OwnCity", "City:"},
    {"tbsRenewal", " Residential / Company Address", K::Edit, "edtRenOwnerState", "OwnState", "State:", 0, RO},
    {"tbsRenewal", " Residential / Company Address", K::Combo, "cbRenOwnerRetired", "RetiredCode", "Retired Owner:"},
    {"tbsRenewal", " Residential / Company Address", K::Edit, "CDVDBEdit2", "EmisStationNum", "Stock No:"},
    {"tbsRenewal", " Residential / Company Address", K::Edit, "CDVDBEdit3", "Own1ID", "Customer Number:"},
};

// The fee block repeated on three pages; the Sales and Renewal blocks add the seller DIN.
struct TFee {
    // Used twice for each page: as the column the control is bound to, and as the tail of its
    // control name. Renaming a column here therefore also renames the three controls made from it,
    // and code that looks them up by name must follow.
    const char* Column;
    // Shown on all three pages alike, since the block has no wording for a single page. Fee2 and
    // Fee6 both read "Other", so tell them apart by column, not by caption.
    const char* Caption;
    // Also decides the start of the control's name: a combo gets "cb" and any other kind gets
    // "edt". A check box or date added here would thus be named as an edit unless the naming in
    // Build is extended.
    TCtlKind Kind;
    // Has to be given on each row, 0 for none, and is passed on unchanged. A fee that is read-only
    // on one page is read-only on all three.
    unsigned Flags;
};
// Rows are appended to each page in this order, which is not the numeric order of the columns:
// Fee4 comes before Fee3, and Fee6 before Fee5. Six of the eleven are read-only, the two totals
// among them. The other five, including the override combo, are open to entry.
const TFee kFees[] = {
    {"Fee1", "Motor Vehicle:", K::Edit, RO}, {"LocalTax", "Sales/Use Tax:", K::Edit, RO},
    {"Fee2", "Other:", K::Edit, RO},          {"RegFee", "Local Fee:", K::Edit, RO},
    {"Fee4", "Notary:", K::Edit, 0},          {"Fee3", "Online Fee:", K::Edit, 0},
    {"Fee6", "Other: ", K::Edit, 0},          {"Fee5", "Plate:", K::Edit, 0},
    {"TitleFee", "Fee Override:", K::Combo, 0}, {"EFTAmount", "TOTAL:", K::Edit, RO},
    {"cGrandTotal", "GRAND TOTAL:", K::Edit, RO},
};

// Joins the written rows and the repeated fee rows into one list. Three blocks of eleven fees make
// 33 rows, and the seller DIN on two of the pages brings the added rows to 35. It is meant to run
// once, from RegtControls: a second run would return an equal list but leave another 35 names in
// the static store.
QList<TRegtControl> Build()
{
    // The written rows go in first, so the fee rows follow all of them, even for pages in the
    // middle of the table such as tbsCT. Rows of one page are therefore not next to each other in
    // the result; code that wants a page's controls has to go through the whole list.
    QList<TRegtControl> all(std::begin(kControls), std::end(kControls));
    // The short prefix keeps the names apart, because all three blocks use the same columns. Fee1
    // becomes edtctFee1, edtsalFee1 and edtrenFee1; without the prefix there would be three
    // controls called edtFee1. A further block needs a prefix of its own and a page name that
    // RegtPages lists.
    static const std::pair<const char*, const char*> blocks[] = {{"tbsCT", "ct"}, {"tbsSales", "sal"},
                                                                 {"tbsRenewal", "ren"}};
    // Rows hold bare character pointers, so something has to own the text of the names made here.
    // The list may grow and move its elements, but each QByteArray keeps its characters in a
    // separate heap buffer, so pointers taken earlier stay valid. Being finished before the table
    // that Build returns, this static is also destroyed after it. Do not clear the list or alter
    // its entries: that could leave rows pointing at freed text.
    static QList<QByteArray> names; // the generated control names live as long as the table
    // Blocks are handled one page at a time, so a page's eleven fees and its seller DIN, where it
    // has one, stay together in the result.
    for (const auto& [page, prefix] : blocks) {
        for (const TFee& fee : kFees) {
            // The override combo on the Sales page, for example, is put together as "cb" + "sal" +
            // "TitleFee", giving cbsalTitleFee. The name is stored before the row is made, so that
            // the row can point at the stored copy and not at a temporary.
            names << (QByteArray(fee.Kind == K::Combo ? "cb" : "edt") + prefix + fee.Column);
            // Takes the pointer from the entry just added, so this line must stay directly after
            // the one that stores the name. With another append in between, the row would get the
            // wrong name. Column and caption point at string literals, which last for the whole
            // program and need no such care.
            all.append({page, "Fees", fee.Kind, names.last().constData(), fee.Column, fee.Caption, 9, fee.Flags});
        }
        // Wrapping the page in a QByteArray makes this a comparison of text. Comparing the bare
        // pointer with the literal would compare addresses, which need not match even when the
        // words do.
        if (QByteArray(page) != "tbsCT") {
            // Gives edtsalCost and edtrenCost. The kind is fixed as an edit, so the prefix is not
            // chosen as it is for the fees.
            names << (QByteArray("edt") + prefix + "Cost");
            // The number is 0 here, unlike the 9 given to the fee rows, and the field is open to
            // entry. Both pages bind to the one Cost column, so they show the same value of a
            // deal.
            all.append({page, "Fees", K::Edit, names.last().constData(), "Cost", "Seller DIN:", 0, 0});
        }
    }
    return all;
}
} // namespace

// Each key must match the page name used in the control rows exactly, case included. Nothing here
// checks the two against each other, so rename a page in both tables and in the block list inside
// Build.
const QList<TRegtPage>& RegtPages()
{
    // The letter after the ampersand is the page's shortcut: "Salva&ge Title" answers to G and
    // "&Vehicle" to V. E is used three times, for the name correction, Sales and Renewal pages,
    // which relies on the sharing rule given below. Before adding a page or letting two of these
    // show together, check their letters again.
    static const QList<TRegtPage> pages{
        // The page keys stay clear of the tool bar's keys (New, Save, Cancel, Delete, Remove, Transmit, Links)
        // and of the main window's menu bar. Pages one deal never shows together may share a key: a hidden
        // page's key is off.
        {"tbsSalvage", "Salva&ge Title", 10, 9},   {"tbsDuplicate", "D&uplicate Title ", 10, 9},
        {"tbsCT", "Corr&ect Name/Address", 10, 9}, {"tbsVehicle", "&Vehicle", 2, 1},
        {"tbsOwner", "&Owner", 10, 9},             {"tbsLessee", "&Lessee", 6, 5},
        {"tbsSales", "Sal&es", 17, 16},            {"tbsLien", "L&ien", 8, 7},
        {"tbsPlate", "&Plate", 12, 11},            {"tbsRenewal", "Ren&ewal", 14, 13},
    };
    return pages;
}

// Hands out the one shared table. The reference stays good until the program shuts down, so
// callers can keep it, or pointers to its rows, without copying.
const QList<TRegtControl>& RegtControls()
{
    // Built on the first call and reused after that; the language makes this first initialisation
    // happen once even if two threads arrive together. Waiting for the first call also avoids
    // depending on the start-up order of statics in other source files.
    static const QList<TRegtControl> controls = Build();
    return controls;
}

// Lists each column once, in the order the table first names it, however many controls share it.
// Names are compared in lower case but returned as first written: the Salvage page's OwnZip is
// kept, and the later OwnZIP of the Owner and Renewal pages is skipped as the same column. Code
// that compares these names with others should likewise ignore case. The fee columns first turn up
// in the tbsCT block, so their Sales and Renewal repeats add nothing.
QList<QString> RegtBoundColumns()
{
    // Keeps the order and the original spelling, which the set beside it cannot do: a QSet has no
    // fixed order and here holds the lower-case forms, used only to spot repeats.
    QList<QString> columns;
    QSet<QString> seen;
    for (const TRegtControl& c : RegtControls()) {
        const QString column = QString::fromLatin1(c.Column).toLower();
        if (!seen.contains(column)) {
            seen.insert(column);
            columns << QString::fromLatin1(c.Column);
        }
    }
    // Returned by value and worked out again on each call, so the caller may change its list
    // freely. Code that needs it often should keep the result.
    return columns;
}
