#pragma once
// The running program's parts that exclusive administrative work uses, gathered for adminEnvironment(): the
// window closing of the session module, the datasets of every data module and the session's databases, the
// dictionary's checks, the current company and the application's logs. The program registers them at start.
#include "admin/AdminEnvironment.h"
#include "admin/BackupMembers.h"

// An environment over the live program; each part is present only when the program has it.
TAdminEnvironment ProgramAdminEnvironment();
// The data root, company folder and id of the current company (CompanyId 0 when there is none).
TBackupScope CurrentBackupScope();
