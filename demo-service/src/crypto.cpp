/*
 * Wraps OpenSSL and Qt primitives as free functions that take and return Qt byte arrays and
 * strings: AES encryption, certificate creation and pinning, Ed25519 signatures, random tokens and
 * password hashes. No state is kept between calls. OpenSSL objects live in smart pointers local to
 * each function, so early returns release them. Failures come back as an empty value or false, and
 * certificate creation also fills an error text. Password hashing draws its salt from the token
 * generator, whose alphabet keeps the stored form easy to split.
 */
#include "crypto.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace crypto {
namespace {

// Turns an OpenSSL free function into a stateless deleter for unique_ptr. F must return void,
// which is why Bio uses BIO_free_all: BIO_free returns int and would not match.
template<typename T, void (*F)(T *)>
struct Deleter { void operator()(T *p) const { F(p); } };
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Shared by both directions; encrypt selects which. An empty result signals failure, but
// decrypting a single block of pure padding also gives an empty array, so callers cannot tell
// these apart by size.
QByteArray runCipher(bool encrypt, const QByteArray &in, const QByteArray &key, const QByteArray &iv)
{
    // OpenSSL reads 32 key bytes and 16 IV bytes from the raw pointers without knowing the array
    // sizes, so the lengths must be checked first.
    if (key.size() != 32 || iv.size() != 16)
        return {};
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char *>(key.constData()),
                                  reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1)
        return {};
    // Padding adds 1 to 16 bytes, so 32 spare bytes are enough. A 16-byte plaintext, for example,
    // becomes 32 bytes of ciphertext.
    QByteArray out(in.size() + 32, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len,
                         reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) != 1)
        return {};
    total = len;
    // The final call appends after what the update wrote. When decrypting it also checks the
    // padding, so a wrong key or a truncated input usually fails here.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        return {};
    total += len;
    out.resize(total);
    return out;
}

// Copies the contents out, because the memory behind mem still belongs to the BIO and goes away
// with it.
QByteArray bioBytes(BIO *bio)
{
    BUF_MEM *mem = nullptr;
    BIO_get_mem_ptr(bio, &mem);
    return mem ? QByteArray(mem->data, qsizetype(mem->length)) : QByteArray();
}

} // namespace

QByteArray aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    return runCipher(true, plain, key, iv);
}

QByteArray aes256CbcDecrypt(const QByteArray &cipher, const QByteArray &key, const QByteArray &iv)
{
    return runCipher(false, cipher, key, iv);
}

bool createSelfSignedCertificate(const QString &certPath, const QString &keyPath, QString &error)
{
    PKey key(EVP_EC_gen("P-256"));
    if (!key) {
        error = QStringLiteral("key generation failed");
        return false;
    }
    X509Ptr cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, which the extension added below requires.
    X509_set_version(cert.get(), 2);
    // The upper bound is exclusive: serials run from 1 to 2^30 - 1, so zero never occurs.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), long(QRandomGenerator::system()->bounded(1, 1 << 30)));
    // Validity starts an hour in the past, so a client whose clock runs slightly behind still
    // accepts the certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Velmora demo service"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
    // Using the subject as issuer is what makes the certificate self-signed. The name pointer
    // belongs to cert and must not be freed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    if (X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
        // X509_add_ext stores a copy, so the extension created here still has to be freed.
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes after every field and extension is set, since the signature covers them all.
    // It returns the signature length, with 0 meaning failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
        error = QStringLiteral("certificate signing failed");
        return false;
    }
    Bio certBio(BIO_new(BIO_s_mem()));
    Bio keyBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certBio.get(), cert.get());
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::WriteOnly) || !keyFile.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write the certificate files");
        return false;
    }
    // Access is narrowed to the owner before the private key is written into the file.
    keyFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    certFile.write(bioBytes(certBio.get()));
    keyFile.write(bioBytes(keyBio.get()));
    return true;
}

// Hashes the public key rather than the whole certificate, so a certificate reissued for the same
// key keeps its pin. The 32-byte digest becomes 44 Base64 characters. Input that does not parse as
// a PEM certificate gives an empty string.
QString spkiPin(const QByteArray &certificatePem)
{
    Bio bio(BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())));
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert)
        return {};
    unsigned char *der = nullptr;
    // With der null, OpenSSL allocates the output buffer itself, hence the OPENSSL_free once the
    // bytes are copied.
    const int len = i2d_PUBKEY(X509_get0_pubkey(cert.get()), &der);
    if (len <= 0)
        return {};
    const QByteArray spki(reinterpret_cast<const char *>(der), len);
    OPENSSL_free(der);
    return QString::fromLatin1(QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64());
}

QByteArray ed25519Sign(const QByteArray &privateKeyPem, const QByteArray &data)
{
    Bio bio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())));
    PKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!key)
        return {};
    MdCtx ctx(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing. That also means
    // one-shot signing of the whole message, not piecewise updates.
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return {};
    // On input len is the buffer's capacity, on output the signature's real length.
    size_t len = 64;
    QByteArray sig(64, Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(sig.data()), &len,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1)
        return {};
    sig.resize(qsizetype(len));
    return sig;
}

bool ed25519Verify(const QByteArray &rawPublicKey, const QByteArray &data, const QByteArray &signature)
{
    PKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char *>(rawPublicKey.constData()),
                                         size_t(rawPublicKey.size())));
    // A public key of the wrong length yields no key object, so it counts as a failed
    // verification.
    if (!key)
        return false;
    MdCtx ctx(EVP_MD_CTX_new());
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // The result can be 0 for a mismatch or negative for an error, so it is compared with 1
    // instead of being used as a boolean.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
        == 1;
}

QByteArray base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The argument counts random bytes, not characters: 12 bytes give 16 characters and 32 bytes give
// 43.
QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    return base64Url(raw);
}

// Built digit by digit as text, so leading zeros survive and the length is exactly count, as in
// "0427" for 4.
QString randomDigits(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return out;
}

QByteArray hashPassword(const QString &password)
{
    const QByteArray salt = randomToken(12);
    // The salt goes in as its Base64 text, not decoded. The iteration count and output length are
    // not stored, so they must match those in checkPassword; changing either makes existing hashes
    // unverifiable.
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 2000, 32);
    return salt + '$' + hash.toBase64();
}

bool checkPassword(const QString &password, const QByteArray &stored)
{
    // Neither Base64 alphabet contains '$', so the first one is the separator. A stored value
    // without it is rejected.
    const int cut = stored.indexOf('$');
    if (cut < 0)
        return false;
    const QByteArray salt = stored.left(cut);
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, 2000, 32);
    return hash.toBase64() == stored.mid(cut + 1);
}

} // namespace crypto
