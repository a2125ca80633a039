#pragma once
// The first company of a fresh workstation, once the welcome wizard has stored its row: its folder is made
// and it becomes the workstation's active company.
class TCustomKYXApplication;

namespace kyx::options
{

// Makes the stored company current; false when it cannot be selected (logged).
bool SelectNewCompany(TCustomKYXApplication& app, int id);

} // namespace kyx::options
