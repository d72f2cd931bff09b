/*
 * Decides from a public key, a detached signature and the installer's bytes whether the file is
 * accepted. The constructor decodes the key once; verify reads both files anew on each call and
 * refuses at the first step that fails. AllInstallerVerifiers runs several such checks in order
 * under the same interface.
 */
#include "installer_verifier.h"

#include "common/base64.h"

#include <QFile>

#include <openssl/evp.h>

namespace {
constexpr qsizetype kPublicKeySize = 32;
constexpr qsizetype kSignatureSize = 64;

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}
} // namespace

Ed25519InstallerVerifier::Ed25519InstallerVerifier(const QString &publicKeyBase64)
{
    // A bad key is not reported here: m_publicKey stays empty, and verify then refuses every file.
    const auto key = base64::decodeStrict(publicKeyBase64.trimmed());
    if (key && key->size() == kPublicKeySize)
        m_publicKey = *key;
}

bool Ed25519InstallerVerifier::verify(const QString &path, QString *reason) const
{
    if (m_publicKey.size() != kPublicKeySize) {
        setReason(reason, QStringLiteral("no valid update public key in this build"));
        return false;
    }

    QFile sigFile(signaturePath(path));
    if (!sigFile.open(QIODevice::ReadOnly)) {
        setReason(reason, QStringLiteral("no detached signature"));
        return false;
    }
    // Read one byte more than a signature so a longer file is refused, not cut to size.
    const QByteArray signature = sigFile.read(kSignatureSize + 1);
    if (signature.size() != kSignatureSize) {
        setReason(reason, QStringLiteral("signature is %1 bytes, not 64").arg(signature.size()));
        return false;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setReason(reason, QStringLiteral("installer cannot be read"));
        return false;
    }
    // Ed25519 signs the message in one piece: map the file rather than copy it.
    const qint64 size = file.size();
    const uchar *data = nullptr;
    static const uchar empty = 0;
    if (size > 0) {
        // The mapping lasts no longer than the file object, which must therefore outlive the
        // verification below.
        data = file.map(0, size);
        if (!data) {
            setReason(reason, QStringLiteral("installer cannot be mapped"));
            return false;
        }
    } else {
        // An empty file cannot be mapped; it is verified as a zero-length message with a valid
        // pointer.
        data = &empty;
    }

    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(m_publicKey.constData()),
                                                static_cast<size_t>(m_publicKey.size()));
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool ok = false;
    // The digest argument stays null because Ed25519 does its own hashing and OpenSSL accepts no
    // separate digest for it.
    if (key && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1) {
        // Only 1 means a match: errors can give negative values, which a plain truth test would
        // accept.
        ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                              static_cast<size_t>(signature.size()), data, static_cast<size_t>(size))
             == 1;
    }
    // Both free functions accept null, so this also cleans up after a failed setup.
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    if (!ok)
        setReason(reason, QStringLiteral("signature does not match"));
    return ok;
}

AllInstallerVerifiers::AllInstallerVerifiers(std::vector<std::unique_ptr<InstallerVerifier>> checks)
    : m_checks(std::move(checks))
{
}

bool AllInstallerVerifiers::verify(const QString &path, QString *reason) const
{
    // Without this test an empty list would skip the loop and reach the final true.
    if (m_checks.empty()) {
        setReason(reason, QStringLiteral("no installer check configured"));
        return false;
    }
    for (const auto &check : m_checks) {
        if (!check || !check->verify(path, reason))
            return false;
    }
    return true;
}
