/*
 * Runs external commands and uses them to produce a throwaway EC certificate, its private key and
 * its public-key pin. The certificate function has openssl write two PEM files into a temporary
 * folder and loads them into Qt objects. It then passes the certificate through three more openssl
 * runs, each reading the previous one's output. Every run blocks the calling thread, and the
 * folder goes away on return, so the result lives in memory only.
 */
#include "test_certificates.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

QByteArray runCommand(const QString &program, const QStringList &arguments, const QByteArray &input, int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return {};
    }
    if (!input.isEmpty())
        process.write(input);
    // Signals end of input; a command that reads standard input to its end, as the x509, pkey and
    // dgst runs do, would otherwise keep waiting.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // A crashed program has no meaningful exit code, so it is reported as -1, like one that never
    // started.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

TestCertificate makeSelfSignedCertificate(const QString &commonName, const QString &subjectAltName)
{
    TestCertificate result;
    QTemporaryDir dir;
    if (!dir.isValid())
        return result;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
    int code = 0;
    runCommand(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath, QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName,
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + subjectAltName},
               {}, &code);
    // The result is still empty here, so the caller sees isValid() return false.
    if (code != 0)
        return result;
    QFile certFile(certPath);
    QFile keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return result;
    const QByteArray certPem = certFile.readAll();
    result.certificate = QSslCertificate(certPem, QSsl::Pem);
    // The algorithm passed here has to match the "ec" key type requested from openssl above, or
    // the key loads as null.
    result.key = QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    // pin = base64(sha256(DER SubjectPublicKeyInfo)), the usual openssl pipeline.
    const QByteArray spki = runCommand(QStringLiteral("openssl"),
                                       {QStringLiteral("x509"), QStringLiteral("-pubkey"), QStringLiteral("-noout")}, certPem);
    const QByteArray der = runCommand(QStringLiteral("openssl"),
                                      {QStringLiteral("pkey"), QStringLiteral("-pubin"), QStringLiteral("-outform"), QStringLiteral("der")}, spki);
    const QByteArray digest = runCommand(QStringLiteral("openssl"),
                                         {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-binary")}, der);
    result.pin = QString::fromLatin1(digest.toBase64());
    return result;
}
