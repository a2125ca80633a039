#pragma once
// Seals the workstation INI's secrets with the installation's field key (see framework/cSecretSettings.h): the
// data layer holds the key, so it registers the sealing once the key is loaded.
#include <QString>

class TCDVEncBase;

// Registers `encryptor` as the sealer of the secret settings. The registration follows the encryptor's life:
// once it is gone, secrets read as their defaults and cannot be written.
void RegisterSecretSealer(const TCDVEncBase* encryptor);

// Loads the installation's field key of the data root (as the data dictionary does, which registers its own
// later) and registers it, for the secrets the start reads before that: the database server's password. A key
// that cannot be loaded is logged, and those secrets then read as their defaults.
void RegisterInstallationSealer(const QString& dataRoot);
