#pragma once
// Positions of the record fields the simulator reads or writes, taken from the host's four record layouts
// (section, field). Only these fields matter to the simulator; every other field of a request is echoed back.
#include "SimRecord.h"

namespace hostsim
{

// Every record starts with the state code and a two-digit record kind; the record type is field 6 of section 1.
constexpr Pos StateCode{1, 1};
constexpr Pos CompanyCode{1, 2};
constexpr Pos TransType{1, 6};
constexpr Pos TransStat{1, 7};
constexpr int MessageSection = 8; // Msg1 to Msg10 in every layout
constexpr int MessageCount = 10;
constexpr int MessageWidth = 80;

// Registration record, kind "01".
namespace reg
{
constexpr int Memo = 9;
constexpr Pos UserID{1, 4};
constexpr Pos TitleNum{1, 9};
constexpr Pos XOQRef{1, 12};
constexpr Pos EFTDate{1, 13};
constexpr Pos EFTAmount{1, 14};
constexpr Pos Own1FirstName{2, 2};
constexpr Pos Own1LastName{2, 4};
constexpr Pos Own1Type{2, 5};
constexpr Pos Own2FirstName{2, 7};
constexpr Pos Own2LastName{2, 9};
constexpr Pos Own2Type{2, 10};
constexpr Pos OwnDwellAddr1{2, 27};
constexpr Pos RegYears{2, 48}; // the deal's "Reg Year:" ("1" or "2")
constexpr Pos OwnA1MiddleName{2, 32};
constexpr Pos OwnA2MiddleName{2, 34};
constexpr Pos OwnLocAddress1{2, 36};
constexpr Pos OwnLocAddress2{2, 37};
constexpr Pos OwnLocCity{2, 38};
constexpr Pos LeaseName{4, 1};
constexpr Pos Control{5, 3};
constexpr Pos VehicleClass{5, 6};
constexpr Pos TradeAmount{5, 15};
constexpr Pos Warranty{5, 20};
constexpr Pos DockTax{5, 22};
constexpr Pos LocalTax{5, 23};
constexpr Pos Certificate{5, 26};
constexpr Pos VehVIN{6, 5};
constexpr Pos EmisInsExpDate{6, 27};
constexpr Pos VehColor{6, 33};
constexpr Pos PlateIssueDate{7, 1};
constexpr Pos PlateExpDate{7, 2};
constexpr Pos Plate{7, 5};
constexpr Pos Unsticker{7, 7};
constexpr Pos Sticker{7, 8};
constexpr Pos RegFee{7, 12};
constexpr Pos PlateType{7, 14};
constexpr Pos Fee1{7, 24};
constexpr Pos Fee2{7, 25};
constexpr Pos Section9{9, 1};
// What a correction of name and address ("CT") reads and answers: the owner and lessee as corrected, and the
// owner or lessee, transaction, WID and dates it replaces.
namespace fix
{
constexpr Pos OwnAddress1{2, 15};
constexpr Pos OwnAddress2{2, 16};
constexpr Pos OwnCity{2, 17};
constexpr Pos OwnState{2, 18};
constexpr Pos OwnZIP{2, 19};
constexpr Pos OwnCounty{2, 20};
constexpr Pos OwnExempt{2, 21}; // the correction type: "2" the lessee, else the owner
constexpr Pos OwnDwellAddr2{2, 28};
constexpr Pos OwnDwellCity{2, 29};
constexpr Pos OwnDwellState{2, 30};
constexpr Pos OwnDwellZIP{2, 31};
constexpr Pos OwnLocCounty{2, 41};
constexpr Pos Own1TimeAddress1{2, 42};
constexpr Pos Own1TimeAddress2{2, 43};
constexpr Pos Own1TimeCity{2, 44};
constexpr Pos Lien2Date{3, 17};
constexpr Pos Lien1Supp{3, 29};
constexpr Pos Lien2Supp{3, 30};
constexpr Pos LeaseAddress{4, 2};
constexpr Pos LeaseCity{4, 3};
constexpr Pos LeaseState{4, 4};
constexpr Pos LeaseZIP{4, 5};
constexpr Pos LeaseCounty{4, 6};
constexpr Pos LeaseFirstName{4, 8};
constexpr Pos LeaseMiddleName{4, 9};
constexpr Pos Lease1MiddleName{4, 24};
constexpr Pos LeaseMailAddress{4, 33};
constexpr Pos TradeToName{5, 25};
constexpr Pos EmisInspDate{6, 23};
constexpr Pos SafetyInspDate{6, 30};
} // namespace fix
// What a completed deal puts on the state's record of its vehicle, beside the owner's address above.
namespace veh
{
constexpr Pos OwnConnect{2, 12};
constexpr Pos Lien1LastName{3, 4};
constexpr Pos Lien1Address{3, 5};
constexpr Pos Lien1City{3, 6};
constexpr Pos Lien1State{3, 7};
constexpr Pos Lien1ZIP{3, 8};
constexpr Pos Lien1Date{3, 9};
constexpr Pos TradePlateType{5, 7}; // seats
constexpr Pos VehMake{6, 2};
constexpr Pos VehBody{6, 3};
constexpr Pos VehYear{6, 4};
constexpr Pos VehEmptyWeight{6, 6};
constexpr Pos VehGrossWeight{6, 7};
constexpr Pos VehFuel{6, 8};
constexpr Pos VehAxle{6, 9};
constexpr Pos VehOdom{6, 10};
constexpr Pos VehGVW{6, 19};
constexpr Pos VehGrossCombWeight{6, 20};
constexpr Pos EmisOdom{6, 28}; // gross vehicle weight rating
constexpr Pos RepPlate{7, 22};
} // namespace veh
} // namespace reg

// Inquiry record, kind "02".
namespace inq
{
constexpr int Memo = 9;
constexpr Pos LicenseReq{2, 2};
constexpr Pos TitleReq{2, 3};
constexpr Pos MakeReq{2, 4};
constexpr Pos VINReq{2, 5};
constexpr Pos NameReq{2, 6};
constexpr Pos DealerReq{2, 7};
constexpr Pos PlateReq{2, 8};
constexpr Pos Reference{3, 1};
constexpr Pos DMVDate{1, 8}; // the day the host answered
constexpr Pos Title{4, 1};
constexpr Pos TitleDate{4, 2};
constexpr Pos License{4, 4};
constexpr Pos Odometer{4, 10};
constexpr Pos PreOdometer{4, 12};
constexpr Pos ModelYear{4, 13};
constexpr Pos MakeBody{4, 14};
constexpr Pos VIN{4, 15};
constexpr Pos Weight{4, 16};
constexpr Pos Power{4, 18};
constexpr Pos ExpDate{4, 19};
constexpr Pos Color{4, 20};
constexpr Pos DecalYearNum{4, 21};
constexpr Pos VehInsCode{4, 23};
constexpr Pos EmisStatus{4, 26};
constexpr Pos OwnType2{5, 4};
constexpr Pos OwnLine1{5, 5};
constexpr Pos OwnLine2{5, 6};
constexpr Pos OwnLine4{5, 8};
constexpr Pos OwnLine5{5, 9};
constexpr Pos Ownership{5, 10};
constexpr Pos OwnLine6{5, 11};
constexpr Pos OwnLine7{5, 12};
constexpr Pos Lien1Date{6, 1};
constexpr Pos Lien1Line1{6, 2};
constexpr Pos Lien1Line2{6, 3};
constexpr Pos Lien1Line3{6, 4};
constexpr Pos Lien2Status{6, 14};
constexpr Pos Cond1{7, 1};
constexpr Pos Section9{9, 1};
} // namespace inq

// Recover-list request RLST, kind "04".
namespace rlst
{
constexpr Pos RegCertFee{1, 16};
constexpr Pos ReqTransType{2, 1};
constexpr Pos FromDate{2, 2};
constexpr Pos ToDate{2, 3};
constexpr Pos ControlBlob{3, 1};
} // namespace rlst

// Inventory action INVA, kind "07": three action/type/serial triples in sections 3 to 5.
namespace inva
{
constexpr Pos Control{2, 1};
constexpr Pos Location{2, 3};
constexpr int FirstItemSection = 3;
constexpr int ItemCount = 3;
} // namespace inva

} // namespace hostsim
