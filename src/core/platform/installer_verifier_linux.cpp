/*
 * Makes the Ed25519 signature check the only installer check on Linux.
 */
#include "installer_verifier.h"

#include "config/app_config.h"

std::unique_ptr<InstallerVerifier> InstallerVerifier::createDefault()
{
    return std::make_unique<Ed25519InstallerVerifier>(QString::fromLatin1(config::kUpdatePublicKey));
}
