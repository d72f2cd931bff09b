#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A self-signed certificate made by the openssl command line in a temporary folder.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    QString pin; // Base64 SHA-256 of the DER SubjectPublicKeyInfo, computed by openssl
    bool isValid() const { return !certificate.isNull() && !key.isNull(); }
};

// Makes a self-signed certificate for the given common name and subject alternative names.
// Each call makes a new key. Fails the calling test (QVERIFY) on error when used through it.
TestCertificate makeSelfSignedCertificate(const QString &commonName = QStringLiteral("127.0.0.1"),
                                          const QString &subjectAltName = QStringLiteral("IP:127.0.0.1,DNS:localhost"));

// Runs a command and returns its standard output (empty on failure).
QByteArray runCommand(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                      int *exitCode = nullptr);
