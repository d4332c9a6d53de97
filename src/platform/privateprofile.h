#pragma once

#include <QString>

// An INI file read and written the way the Windows private-profile functions do it:
// section and key names match without regard to case, blanks around keys and values are
// not part of them, the first matching section and key win, and a write changes only its
// own line (or appends the key to its section, or the section to the file), keeping every
// other line as it was. Nothing is cached: every call reads or writes the file.
// Unlike the originals, a write replaces the file atomically and values are never cut.
class PrivateProfile
{
public:
    explicit PrivateProfile(QString filePath);

    QString filePath() const { return m_filePath; }

    // The stored value, or defaultValue when the file, the section or the key is missing.
    QString
    readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The stored value as a 32-bit signed integer, or defaultValue when missing or not an integer.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Writes key=value in section; false (file untouched, errorString() set) when refused.
    [[nodiscard]] bool
    writeString(const QString &section, const QString &key, const QString &value);
    QString errorString() const { return m_errorString; }

private:
    QString m_filePath;
    QString m_errorString;
};
