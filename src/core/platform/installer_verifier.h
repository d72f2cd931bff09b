#pragma once

// Decides whether a downloaded update installer may be started. On every system the installer
// carries a detached Ed25519 signature (the installer's address + ".sig", saved beside it as
// <file>.sig) made with the release key whose public half is a build setting; on Windows the
// operating system must also accept the installer's own code signature, made by the configured
// publisher.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class InstallerVerifier
{
public:
    virtual ~InstallerVerifier() = default;

    // True when the file at path may be started. On refusal, reason (if given) receives a
    // diagnostic line for the log, never for the user.
    virtual bool verify(const QString &path, QString *reason = nullptr) const = 0;

    // The check of this operating system, set up from the build's settings.
    static std::unique_ptr<InstallerVerifier> createDefault();
};

// Checks <path>.sig, a raw 64-byte Ed25519 signature over the whole file, against a raw 32-byte
// public key given as Base64.
class Ed25519InstallerVerifier : public InstallerVerifier
{
public:
    explicit Ed25519InstallerVerifier(const QString &publicKeyBase64);

    bool verify(const QString &path, QString *reason = nullptr) const override;

    // The path of the detached signature of an installer.
    static QString signaturePath(const QString &installerPath) { return installerPath + QStringLiteral(".sig"); }

private:
    QByteArray m_publicKey; // 32 bytes, or empty when the setting was not a valid key
};

// Accepts a file only when every one of its checks accepts it (none given: nothing is accepted).
// The reason is the first refusing check's.
class AllInstallerVerifiers : public InstallerVerifier
{
public:
    explicit AllInstallerVerifiers(std::vector<std::unique_ptr<InstallerVerifier>> checks);

    bool verify(const QString &path, QString *reason = nullptr) const override;

private:
    std::vector<std::unique_ptr<InstallerVerifier>> m_checks;
};
