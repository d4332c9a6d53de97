#pragma once

#include <QString>

#include <array>
#include <cstdint>

// DES (FIPS 46-3) in ECB mode over texts of one byte per character, with zero padding,
// and its upper-case hexadecimal form. Errors are raised as ServiceError with the texts below.
inline constexpr char16_t DesErrorNotHex[] = u"Error: not a Hex String";
inline constexpr char16_t DesErrorLastCharNull[] = u"Error: the last char is NULL char.";

enum TDesDirection { ddEncrypt = 0, ddDecrypt = 1 };

// The 16 round keys of 48 bits, 6 bytes each, round 1 first.
using TDesSubkeys = std::array<std::array<std::uint8_t, 6>, 16>;

void DesMakeSubkeys(const std::uint8_t key[8], TDesSubkeys &subkeys);
void DesCryptBlock(TDesDirection direction,
                   const TDesSubkeys &subkeys,
                   const std::uint8_t input[8],
                   std::uint8_t output[8]);

QString DesEncryptString(const QString &plainText, const QString &keyText);
QString DesDecryptString(const QString &cipherText, const QString &keyText);
QString DesEncryptHex(const QString &plainText, const QString &keyText);
QString DesDecryptHex(const QString &hexText, const QString &keyText);
std::uint32_t ParseHexDigits(const QString &text);
