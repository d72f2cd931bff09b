#pragma once

#include <QByteArray>
#include <QString>

namespace crypto {

// AES-256-CBC with PKCS#7 padding; returns the ciphertext (empty on failure).
QByteArray aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv);
QByteArray aes256CbcDecrypt(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv);

// Makes a self-signed certificate for 127.0.0.1/localhost with a new key pair and writes both
// as PEM. Returns false and sets error on failure.
bool createSelfSignedCertificate(const QString &certPath, const QString &keyPath, QString &error);

// Base64 (with "=" padding) of the SHA-256 of the certificate's DER SubjectPublicKeyInfo.
QString spkiPin(const QByteArray &certificatePem);

// Detached Ed25519 signature (64 raw bytes) of data by a PEM private key; empty on failure.
QByteArray ed25519Sign(const QByteArray &privateKeyPem, const QByteArray &data);
// Verifies with a raw 32-byte public key.
bool ed25519Verify(const QByteArray &rawPublicKey, const QByteArray &data, const QByteArray &signature);

QByteArray base64Url(const QByteArray &data);
QByteArray randomToken(int bytes);
QString randomDigits(int count);

// PBKDF2-SHA256 password hash in the form "salt$hash" (both Base64).
QByteArray hashPassword(const QString &password);
bool checkPassword(const QString &password, const QByteArray &stored);

} // namespace crypto
