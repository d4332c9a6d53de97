#include "privateprofile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView Bom("\xEF\xBB\xBF");

// One line of the file as it was read, so that untouched lines are written back unchanged.
struct Line
{
    QByteArray text;       // without its line break
    QByteArray terminator; // "\r\n", "\n", or empty for a last line that has none
};

struct Document
{
    QByteArray bom;
    QList<Line> lines;
    // The line break for lines this program adds.
    QByteArray eol;
};

// Where a section and a key were found; -1 when not found.
struct Location
{
    qsizetype sectionLine = -1;
    qsizetype sectionEnd = -1; // the line after the section's last line
    qsizetype keyLine = -1;
};

// The blanks the Windows functions skip around names and values (ASCII white space).
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmedView(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

// A name asked for, trimmed of the same blanks as the names in the file.
QString trimmedName(const QString &name)
{
    return QString::fromUtf8(trimmedView(name.toUtf8()));
}

bool isBlankLine(const Line &line)
{
    return trimmedView(line.text).isEmpty();
}

std::optional<QByteArrayView> sectionName(const Line &line)
{
    const QByteArrayView text = trimmedView(line.text);
    if (!text.startsWith('['))
        return std::nullopt;
    // The last ']' closes the name, as in the Windows functions, so "[a]b]" is "a]b".
    const qsizetype close = text.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return trimmedView(text.sliced(1, close - 1));
}

bool isComment(const Line &line)
{
    return trimmedView(line.text).startsWith(';');
}

// The name of a key line, or nothing for section headers, comments and lines without '='.
std::optional<QByteArrayView> keyName(const Line &line)
{
    if (isComment(line) || sectionName(line))
        return std::nullopt;
    const qsizetype equals = line.text.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return trimmedView(QByteArrayView(line.text).first(equals));
}

QByteArrayView keyValue(const Line &line)
{
    const qsizetype equals = line.text.indexOf('=');
    return trimmedView(QByteArrayView(line.text).sliced(equals + 1));
}

bool sameName(QByteArrayView stored, const QString &wanted)
{
    return QString::fromUtf8(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

Document parse(QByteArray content)
{
    Document doc;
    if (content.startsWith(Bom)) {
        doc.bom = Bom.toByteArray();
        content.remove(0, Bom.size());
    }
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype newline = content.indexOf('\n', start);
        if (newline < 0) {
            doc.lines.append({content.sliced(start), {}});
            break;
        }
        const bool crlf = newline > start && content.at(newline - 1) == '\r';
        const qsizetype textEnd = crlf ? newline - 1 : newline;
        doc.lines.append({content.sliced(start, textEnd - start),
                          crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")});
        start = newline + 1;
    }
    // The style of the first line break; CRLF, as the Windows functions write, when there is none.
    doc.eol = QByteArrayLiteral("\r\n");
    for (const Line &line : std::as_const(doc.lines)) {
        if (!line.terminator.isEmpty()) {
            doc.eol = line.terminator;
            break;
        }
    }
    return doc;
}

QByteArray serialize(const Document &doc)
{
    QByteArray out = doc.bom;
    for (const Line &line : doc.lines)
        out += line.text + line.terminator;
    return out;
}

// The first section with that name, and the first key with that name inside it.
Location locate(const Document &doc, const QString &section, const QString &key)
{
    Location where;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        if (const auto name = sectionName(doc.lines.at(i)); name && sameName(*name, section)) {
            where.sectionLine = i;
            break;
        }
    }
    if (where.sectionLine < 0)
        return where;
    where.sectionEnd = doc.lines.size();
    for (qsizetype i = where.sectionLine + 1; i < doc.lines.size(); ++i) {
        const Line &line = doc.lines.at(i);
        if (sectionName(line)) {
            where.sectionEnd = i;
            break;
        }
        if (where.keyLine < 0) {
            if (const auto name = keyName(line); name && sameName(*name, key))
                where.keyLine = i;
        }
    }
    return where;
}

std::optional<QByteArray> readFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString>
readValue(const QString &filePath, const QString &section, const QString &key)
{
    const QString wantedSection = trimmedName(section);
    const QString wantedKey = trimmedName(key);
    if (wantedSection.isEmpty() || wantedKey.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> content = readFile(filePath);
    if (!content)
        return std::nullopt;
    const Document doc = parse(*content);
    const Location where = locate(doc, wantedSection, wantedKey);
    if (where.keyLine < 0)
        return std::nullopt;
    return QString::fromUtf8(keyValue(doc.lines.at(where.keyLine)));
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// Why section/key/value cannot be stored as one line that reads back the same, or empty.
QString invalidEntry(const QString &section, const QString &key, const QString &value)
{
    if (section.isEmpty())
        return u"the section name is empty"_s;
    if (key.isEmpty())
        return u"the key name is empty"_s;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return u"a name or value contains a line break"_s;
    if (key.contains(u'='))
        return u"the key name contains '='"_s;
    if (key.startsWith(u';') || key.startsWith(u'['))
        return u"the key name starts with ';' or '['"_s;
    return {};
}

void setValue(Document &doc, const QString &section, const QString &key, const QString &value)
{
    const Location where = locate(doc, section, key);
    const QByteArray valueBytes = value.toUtf8();
    if (where.keyLine >= 0) {
        // Keep the key as spelled in the file, and the blanks that follow its '='.
        QByteArray &text = doc.lines[where.keyLine].text;
        qsizetype valueStart = text.indexOf('=') + 1;
        if (!valueBytes.isEmpty()) {
            while (valueStart < text.size()
                   && (text.at(valueStart) == ' ' || text.at(valueStart) == '\t'))
                ++valueStart;
        }
        text = text.first(valueStart) + valueBytes;
        return;
    }
    const QByteArray keyLine = key.toUtf8() + '=' + valueBytes;
    if (where.sectionLine >= 0) {
        // After the section's last entry and the comments right below it, before the blank
        // lines that end the section: comments after those blank lines introduce the next one.
        qsizetype last = where.sectionLine;
        for (qsizetype i = where.sectionLine + 1; i < where.sectionEnd; ++i) {
            if (!isBlankLine(doc.lines.at(i)) && !isComment(doc.lines.at(i)))
                last = i;
        }
        while (last + 1 < where.sectionEnd && isComment(doc.lines.at(last + 1)))
            ++last;
        if (doc.lines.at(last).terminator.isEmpty())
            doc.lines[last].terminator = doc.eol;
        doc.lines.insert(last + 1, {keyLine, doc.eol});
        return;
    }
    if (!doc.lines.isEmpty()) {
        if (doc.lines.last().terminator.isEmpty())
            doc.lines.last().terminator = doc.eol;
        if (!isBlankLine(doc.lines.last()))
            doc.lines.append({{}, doc.eol});
    }
    doc.lines.append({'[' + section.toUtf8() + ']', doc.eol});
    doc.lines.append({keyLine, doc.eol});
}

// The rename is durable only once the folder itself is on disk.
void syncFolder(const QString &filePath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

PrivateProfile::PrivateProfile(QString filePath)
    : m_filePath(std::move(filePath))
{}

QString PrivateProfile::readString(const QString &section,
                                   const QString &key,
                                   const QString &defaultValue) const
{
    return readValue(m_filePath, section, key).value_or(defaultValue);
}

int PrivateProfile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::optional<QString> value = readValue(m_filePath, section, key);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = value->toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool PrivateProfile::writeString(const QString &section, const QString &key, const QString &value)
{
    m_errorString.clear();
    const QString path = QDir::toNativeSeparators(m_filePath);
    const QString sectionName = trimmedName(section);
    const QString keyName = trimmedName(key);
    if (const QString reason = invalidEntry(sectionName, keyName, value); !reason.isEmpty()) {
        m_errorString = u"Cannot write %1: %2"_s.arg(path, reason);
        return false;
    }

    Document doc = parse({});
    if (QFileInfo::exists(m_filePath)) {
        QFile old(m_filePath);
        if (!old.open(QIODevice::ReadOnly)) {
            m_errorString = u"Cannot read %1: %2"_s.arg(path, old.errorString());
            return false;
        }
        doc = parse(old.readAll());
    }
    setValue(doc, sectionName, keyName, value);
    const QByteArray content = serialize(doc);

    QSaveFile file(m_filePath);
    // Never truncate the old file in place: a write either replaces it whole or not at all.
    file.setDirectWriteFallback(false);
    QString reason;
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        reason = file.errorString();
    else if (!file.commit())
        reason = file.error() == QFileDevice::RenameError ? u"the file could not be replaced"_s
                                                          : file.errorString();
    if (!reason.isEmpty()) {
        m_errorString = u"Cannot write %1: %2"_s.arg(path, reason);
        return false;
    }
    syncFolder(m_filePath);
    return true;
}
