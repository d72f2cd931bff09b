/*
 * Checks length, alphabet and padding by hand before Qt decodes, so malformed text never reaches
 * the decoder.
 */
#include "base64.h"

namespace base64 {

std::optional<QByteArray> decodeStrict(const QString &text)
{
    // Empty text is refused, not decoded to an empty array.
    if (text.isEmpty() || text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'=') {
            if (i < text.size() - 2)
                return std::nullopt;
            ++padding;
            continue;
        }
        const bool inAlphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
            || c == u'+' || c == u'/';
        // Nothing but "=" may follow a "=", so "AB=C" fails here.
        if (padding > 0 || !inAlphabet)
            return std::nullopt;
    }
    // Every character is ASCII by now, so toLatin1 loses nothing.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace base64
