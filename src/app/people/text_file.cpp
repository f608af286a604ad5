#include "app/people/text_file.h"

#include <fmt/format.h>

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#include "core/common/errors.h"

namespace tavrel::app::people {

namespace {
constexpr qint64 kChunk = 64 * 1024;
}  // namespace

std::string ReadTextFileAsUtf8(const QString& path, std::int64_t maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError(fmt::format("The file cannot be read: {}", file.errorString().toStdString()));
    if (file.size() > maxBytes)
        throw FormatError(
            fmt::format("The file is too large to read: {} bytes, at most {} bytes are accepted.",
                        file.size(), maxBytes));
    // A pipe or a file of /proc reports no size: one byte past the limit tells that it is too large.
    QByteArray bytes;
    while (bytes.size() <= maxBytes) {
        const QByteArray chunk = file.read(std::min<qint64>(kChunk, maxBytes + 1 - bytes.size()));
        if (chunk.isEmpty()) break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        throw FormatError(fmt::format("The file cannot be read: {}", file.errorString().toStdString()));
    if (bytes.size() > maxBytes)
        throw FormatError(fmt::format("The file is too large to read: more than {} bytes, at most {} bytes "
                                      "are accepted.",
                                      maxBytes, maxBytes));
    // UTF-32 LE before UTF-16 LE: their marks begin alike.
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) {
        std::string text = bytes.toStdString();
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        return text;
    }
    QStringDecoder decode(*encoding);
    const QString text = decode(bytes);
    // A broken file (a lone surrogate, a unit beyond Unicode, a last unit cut off) is refused, as broken
    // UTF-8 is by the reader, rather than stored with replacement characters.
    const bool utf16 = *encoding == QStringConverter::Utf16LE || *encoding == QStringConverter::Utf16BE;
    if (decode.hasError() || !text.isValidUtf16() || bytes.size() % (utf16 ? 2 : 4) != 0)
        throw FormatError(
            fmt::format("The file is not valid {} text. Save it as CSV in UTF-8 (spreadsheets "
                        "offer \u201CCSV UTF-8\u201D) and import it again.",
                        QStringConverter::nameForEncoding(*encoding)));
    std::string utf8 = text.toStdString();
    if (!text.isEmpty() && text.front() == QChar(0xFEFF)) utf8.erase(0, 3);
    return utf8;
}

}  // namespace tavrel::app::people
