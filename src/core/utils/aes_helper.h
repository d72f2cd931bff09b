#pragma once

// Decryption of the published service-address text: loose Base64, AES-256-CBC, PKCS#7, UTF-8.

#include <QByteArray>
#include <QString>
#include <optional>

class AESHelper
{
public:
    // The shared instance, keyed with the build's key and initialisation vector.
    static AESHelper &instance();

    AESHelper(QByteArray key, QByteArray iv);

    // The plaintext, or the empty text when anything goes wrong.
    QString decrypt(const QString &text) const;
    // For the tests and the demo tools: the Base64 ciphertext of a plaintext.
    QString encrypt(const QString &plaintext) const;

    // Trims, drops whitespace, maps the URL-safe alphabet to the standard one, pads with "=" and
    // decodes; nullopt on text that is not Base64 even then.
    static std::optional<QByteArray> decodeBase64Loose(const QString &text);

private:
    QByteArray m_key;
    QByteArray m_iv;
};
