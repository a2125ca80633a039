#pragma once
// Seals the workstation INI's secrets with the installation's field key (see framework/cSecretSettings.h): the
// data layer holds the key, so it registers the sealing once the key is loaded.
class TCDVEncBase;

// Registers `encryptor` as the sealer of the secret settings. The registration follows the encryptor's life:
// once it is gone, secrets read as their defaults and cannot be written.
void RegisterSecretSealer(const TCDVEncBase* encryptor);
