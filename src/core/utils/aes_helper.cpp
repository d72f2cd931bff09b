/*
 * Turns Base64 text into plaintext and back with AES-256-CBC through OpenSSL's EVP interface.
 * Decryption normalises and decodes the text, then runs the init, update and final steps;
 * encryption runs the same three steps and encodes the result. The key and vector are set at
 * construction and each call makes its own cipher context, so calls share no changing state. A
 * failure in either direction comes back as an empty string.
 */
#include "aes_helper.h"

#include "common/base64.h"
#include "config/app_config.h"

#include <openssl/evp.h>

#include <memory>

AESHelper &AESHelper::instance()
{
    static AESHelper helper(QByteArray(config::kAddressKey), QByteArray(config::kAddressIv));
    return helper;
}

AESHelper::AESHelper(QByteArray key, QByteArray iv)
    : m_key(std::move(key)), m_iv(std::move(iv))
{
}

// The decoder is strict, so the text is repaired first: "ab-_" becomes "ab+/", and six characters
// get two "=" to reach eight.
std::optional<QByteArray> AESHelper::decodeBase64Loose(const QString &text)
{
    QString s = text.trimmed();
    s.removeIf([](QChar c) { return c.isSpace(); });
    s.replace(QLatin1Char('-'), QLatin1Char('+'));
    s.replace(QLatin1Char('_'), QLatin1Char('/'));
    while (s.size() % 4 != 0)
        s.append(QLatin1Char('='));
    return base64::decodeStrict(s);
}

namespace {
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
}

QString AESHelper::decrypt(const QString &text) const
{
    // The constructor accepts arrays of any length, but OpenSSL reads 32 and 16 bytes from these
    // pointers whatever their size, so other lengths must stop here.
    if (m_key.size() != 32 || m_iv.size() != 16)
        return {};
    const auto cipher = decodeBase64Loose(text);
    if (!cipher || cipher->isEmpty() || cipher->size() % 16 != 0)
        return {};
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return {};
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(m_key.constData()),
                           reinterpret_cast<const unsigned char *>(m_iv.constData())) != 1)
        return {};
    QByteArray plain(cipher->size() + 16, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len1,
                          reinterpret_cast<const unsigned char *>(cipher->constData()), int(cipher->size())) != 1)
        return {};
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + len1, &len2) != 1)
        return {};
    // A 20-byte text arrives as 32 cipher bytes: the update step gives 16 and holds back the last
    // block, the final step strips the padding and gives 4.
    plain.truncate(len1 + len2);
    // Malformed UTF-8 becomes the replacement character rather than failing.
    return QString::fromUtf8(plain);
}

QString AESHelper::encrypt(const QString &plaintext) const
{
    if (m_key.size() != 32 || m_iv.size() != 16)
        return {};
    const QByteArray plain = plaintext.toUtf8();
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return {};
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(m_key.constData()),
                           reinterpret_cast<const unsigned char *>(m_iv.constData())) != 1)
        return {};
    // Padding adds 1 to 16 bytes: 16 bytes of text become 32, and an empty text still becomes 16.
    QByteArray out(plain.size() + 32, Qt::Uninitialized);
    int len1 = 0;
    int len2 = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len1,
                          reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) != 1)
        return {};
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + len1, &len2) != 1)
        return {};
    out.truncate(len1 + len2);
    return QString::fromLatin1(out.toBase64());
}
