/*
 * Checks the DES unit against fixed known answers, OpenSSL and its own round trips. Block tests
 * feed 8-byte keys and blocks straight to DesMakeSubkeys and DesCryptBlock. Text tests go through
 * DesEncryptHex, DesDecryptHex and the string forms, where each character contributes its low
 * byte, the key is cut or zero padded to 8 bytes, and the text is zero padded to whole blocks. The
 * helpers convert between hex, byte arrays and one-character-per-byte texts, compute the OpenSSL
 * reference, and turn a raised ServiceError into its message, so error cases compare as strings.
 */
#include "services/des_unit.h"
#include "services/serviceerror.h"

#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <QRegularExpression>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, 8>;

// Expects at least 16 hex digits, read two per byte with the unit's own ParseHexDigits.
Block blockFromHex(const char *hex)
{
    Block block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(ParseHexDigits(QString::fromLatin1(hex + 2 * i, 2)));
    return block;
}

// One character per byte, as the cipher sees a text.
QString textFromBytes(const std::uint8_t *bytes, std::size_t count)
{
    // Each byte becomes a character whose code is that byte (0 to 255), so a text can carry any
    // bytes, nulls included.
    QString text;
    for (std::size_t i = 0; i < count; ++i)
        text.append(QChar(char16_t(bytes[i])));
    return text;
}

QString hexFromBytes(const std::uint8_t *bytes, std::size_t count)
{
    QString hex;
    // Two uppercase digits per byte, for example 0x0A gives 0A, matching the unit's uppercase
    // output.
    for (std::size_t i = 0; i < count; ++i)
        hex += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// Returns the message of a ServiceError raised by call, or an empty string when call returns
// normally; other exceptions pass through.
QString errorText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const ServiceError &error) {
        return error.message();
    }
    return {};
}

// OpenSSL's DES in ECB over the text's low bytes, zero padded to whole blocks.
QString openSslEncryptHex(const QString &plainText, const QString &keyText)
{
    // Follows the rule under test: the low bytes of the first 8 characters, with the rest of the
    // key zero.
    DES_cblock key{};
    for (qsizetype i = 0; i < qMin<qsizetype>(keyText.size(), 8); ++i)
        key[i] = static_cast<unsigned char>(keyText.at(i).unicode() & 0xFF);
    DES_key_schedule schedule;
    // The unchecked variant accepts any random key without parity or weak-key checks.
    DES_set_key_unchecked(&key, &schedule);

    std::vector<unsigned char> bytes;
    for (const QChar character : plainText)
        bytes.push_back(static_cast<unsigned char>(character.unicode() & 0xFF));
    // Rounds up to a multiple of 8 with zeros, for example 11 bytes become 16; an empty text stays
    // empty.
    bytes.resize((bytes.size() + 7) / 8 * 8, 0);

    std::vector<unsigned char> cipher(bytes.size());
    for (std::size_t offset = 0; offset < bytes.size(); offset += 8) {
        DES_cblock in;
        DES_cblock out;
        std::memcpy(in, bytes.data() + offset, 8);
        DES_ecb_encrypt(&in, &out, &schedule, DES_ENCRYPT);
        std::memcpy(cipher.data() + offset, out, 8);
    }
    return hexFromBytes(cipher.data(), cipher.size());
}

struct KnownAnswer
{
    const char *key;
    const char *plain;
    const char *cipher;
};

// NIST SP 800-17 (Modes of Operation Validation System) DES known-answer tables: variable
// plaintext, variable key, permutation operation and substitution table; the last row is the
// worked example of "The DES Algorithm Illustrated" (J. Orlin Grabbe). Each agrees with OpenSSL.
constexpr KnownAnswer KnownAnswers[] = {
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
        {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
        {"2001010101010101", "0000000000000000", "7AD16FFB79C45926"},
        {"0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
        {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
        {"1007103489988020", "0000000000000000", "0C0CC00C83EA48FD"},
        {"10071034C8980120", "0000000000000000", "83BC8EF3A6570183"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
        {"07A1133E4A0B2686", "0248D43806F67172", "868EBB51CAB4599A"},
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
};

// Each row runs both ways with one key schedule, so decryption is checked as the exact inverse.
TEST(DesBlock, KnownAnswersInBothDirections)
{
    for (const KnownAnswer &row : KnownAnswers) {
        SCOPED_TRACE(row.key);
        const Block key = blockFromHex(row.key);
        const Block plain = blockFromHex(row.plain);
        const Block cipher = blockFromHex(row.cipher);
        TDesSubkeys subkeys;
        DesMakeSubkeys(key.data(), subkeys);

        Block output{};
        DesCryptBlock(ddEncrypt, subkeys, plain.data(), output.data());
        EXPECT_EQ(output, cipher);
        DesCryptBlock(ddDecrypt, subkeys, cipher.data(), output.data());
        EXPECT_EQ(output, plain);
    }
}

// Round keys 1 and 16 of the worked example in "The DES Algorithm Illustrated": 48 bits each,
// the first key bit being the top bit of the first byte.
TEST(DesBlock, RoundKeysAreStoredFirstRoundFirstTopBitFirst)
{
    const Block key = blockFromHex("133457799BBCDFF1");
    TDesSubkeys subkeys;
    DesMakeSubkeys(key.data(), subkeys);
    // Each round key fills 6 bytes; front is round 1 and back is round 16.
    EXPECT_EQ(hexFromBytes(subkeys.front().data(), 6), QStringLiteral("1B02EFFC7072"));
    EXPECT_EQ(hexFromBytes(subkeys.back().data(), 6), QStringLiteral("CB3D8B0E17F5"));
}

// FIPS 81, ECB example: "Now is the time for all " under 0123456789ABCDEF.
TEST(DesText, EncryptsTheFips81Example)
{
    const Block keyBytes = blockFromHex("0123456789ABCDEF");
    const QString key = textFromBytes(keyBytes.data(), keyBytes.size());
    const QString plain = QStringLiteral("Now is the time for all ");
    const QString cipher = QStringLiteral("3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");
    // 24 characters make three whole blocks with no padding, giving 48 hex digits.
    EXPECT_EQ(DesEncryptHex(plain, key), cipher);
    EXPECT_EQ(DesDecryptHex(cipher, key), plain);
}

// Keys run from empty to past 8 characters, with codes above 255, so that the key's padding,
// cut and low bytes are compared too; texts end in a non-null character to round-trip whole.
TEST(DesText, AgreesWithOpenSslOnRandomKeysAndTexts)
{
    // A fixed seed makes every run compare the same 300 cases.
    std::mt19937 random(20240611u);
    // Key lengths 0 to 11 cover empty keys, short padded keys and keys cut past 8; codes up to
    // 0x3FF exercise the ignored high byte.
    std::uniform_int_distribution<int> keyLength(0, 11);
    std::uniform_int_distribution<int> textLength(1, 40);
    std::uniform_int_distribution<int> keyCode(0, 0x3FF);
    std::uniform_int_distribution<int> byteCode(0, 255);
    for (int round = 0; round < 300; ++round) {
        QString key;
        for (int i = keyLength(random); i > 0; --i)
            key.append(QChar(char16_t(keyCode(random))));
        QString plain;
        // Every character but the last may be any byte, 0 included. The last is 1 to 255, because
        // a trailing null is refused by encryption and stripped by decryption.
        for (int i = textLength(random); i > 1; --i)
            plain.append(QChar(char16_t(byteCode(random))));
        plain.append(QChar(char16_t(1 + byteCode(random) % 255)));

        const QString hex = DesEncryptHex(plain, key);
        ASSERT_EQ(hex, openSslEncryptHex(plain, key)) << round;
        ASSERT_EQ(DesDecryptHex(hex, key), plain) << round;
    }
}

TEST(DesText, HexGrowsByWholeBlocks)
{
    const struct
    {
        int length;
        qsizetype hexLength;
    } rows[] = {{0, 0}, {1, 16}, {7, 16}, {8, 16}, {9, 32}};
    static const QRegularExpression upperHex(QStringLiteral("^[0-9A-F]*$"));
    for (const auto &row : rows) {
        const QString plain = QStringLiteral("abcdefghi").left(row.length);
        const QString hex = DesEncryptHex(plain, QStringLiteral("47203518"));
        EXPECT_EQ(hex.size(), row.hexLength) << row.length;
        EXPECT_TRUE(upperHex.match(hex).hasMatch()) << qPrintable(hex);
        EXPECT_EQ(DesDecryptHex(hex, QStringLiteral("47203518")), plain);
        // Lowercase digits decrypt the same as uppercase.
        EXPECT_EQ(DesDecryptHex(hex.toLower(), QStringLiteral("47203518")), plain);
    }
    // An empty text gives empty output in both string forms.
    EXPECT_TRUE(DesEncryptString(QString(), QStringLiteral("k")).isEmpty());
    EXPECT_TRUE(DesDecryptString(QString(), QStringLiteral("k")).isEmpty());
}

TEST(DesText, KeepsInnerNullsAndLowBytes)
{
    const QString key = QStringLiteral("secret");
    const QString innerNull = QStringLiteral("a") + QChar(char16_t(0)) + QStringLiteral("b");
    // A null inside the text survives, because only trailing nulls are stripped.
    EXPECT_EQ(DesDecryptHex(DesEncryptHex(innerNull, key), key), innerNull);

    const QString wide = QString(QChar(char16_t(0x0141))) + QChar(char16_t(0x20AC));
    const QString low = QString(QChar(char16_t(0x41))) + QChar(char16_t(0xAC));
    // Only the low byte of each code counts: 0x0141 and 0x20AC encrypt as 0x41 and 0xAC, and
    // decryption returns the low-byte text.
    EXPECT_EQ(DesEncryptHex(wide, key), DesEncryptHex(low, key));
    EXPECT_EQ(DesDecryptHex(DesEncryptHex(wide, key), key), low);
}

TEST(DesText, RefusesATrailingNull)
{
    const QString expected = QStringLiteral("Error: the last char is NULL char.");
    // A lone null and a null after text both end in null; the string and hex entry points must
    // each raise.
    const QString texts[]
            = {QString(QChar(char16_t(0))), QStringLiteral("password") + QChar(char16_t(0))};
    for (const QString &text : texts) {
        EXPECT_EQ(errorText([&] { DesEncryptString(text, QStringLiteral("k")); }), expected);
        EXPECT_EQ(errorText([&] { DesEncryptHex(text, QStringLiteral("k")); }), expected);
    }
    // A high code whose low byte is 0 is not a null character.
    EXPECT_EQ(
            errorText([] { DesEncryptHex(QString(QChar(char16_t(0x100))), QStringLiteral("k")); }),
            QString());
}

TEST(DesText, DecryptionStripsEveryTrailingNull)
{
    // Builds cipher text for A followed by 15 nulls across two blocks, showing that the stripping
    // reaches past a block boundary.
    const Block key = blockFromHex("0123456789ABCDEF");
    TDesSubkeys subkeys;
    DesMakeSubkeys(key.data(), subkeys);
    const Block first = {'A', 0, 0, 0, 0, 0, 0, 0};
    const Block second{};
    Block cipher[2];
    DesCryptBlock(ddEncrypt, subkeys, first.data(), cipher[0].data());
    DesCryptBlock(ddEncrypt, subkeys, second.data(), cipher[1].data());

    // DesDecryptString takes raw cipher bytes as characters, not hex.
    const QString keyText = textFromBytes(key.data(), key.size());
    const QString cipherText
            = textFromBytes(cipher[0].data(), 8) + textFromBytes(cipher[1].data(), 8);
    EXPECT_EQ(DesDecryptString(cipherText, keyText), QStringLiteral("A"));
}

TEST(DesKey, OnlyTheFirstEightLowBytesCount)
{
    const QChar null(char16_t(0));
    // Each pair must encrypt alike. Characters past 8 are dropped, a short key equals itself
    // padded with nulls, an empty key equals 8 nulls, a high byte is ignored (0x0134 acts as
    // 0x34), and keys that differ only in each byte's low bit match.
    const struct
    {
        QString key;
        QString same;
    } rows[] = {
            {QStringLiteral("12345678"), QStringLiteral("12345678 and the rest")},
            {QStringLiteral("abc"), QStringLiteral("abc") + QString(5, null)},
            {QString(), QString(8, null)},
            {QStringLiteral("47203518"),
             QString(QChar(char16_t(0x0134))) + QStringLiteral("7203518")},
            // The low bit of every key byte is parity, which the cipher ignores.
            {QStringLiteral("12345678"), QStringLiteral("03254769")},
    };
    const QString plain = QStringLiteral("password");
    for (const auto &row : rows)
        EXPECT_EQ(DesEncryptHex(plain, row.key), DesEncryptHex(plain, row.same))
                << qPrintable(row.key);
    // 8 and A differ in more than the low bit, so these two keys must give different results.
    EXPECT_NE(DesEncryptHex(plain, QStringLiteral("12345678")),
              DesEncryptHex(plain, QStringLiteral("1234567A")));
}

TEST(DesHex, DropsIncompleteTrailingInput)
{
    const QString key = QStringLiteral("47203518");
    const QString plain = QStringLiteral("ABCDEFGHIJKLMNOP");
    const QString hex = DesEncryptHex(plain, key);
    // Hex is read two digits per byte and in whole 16-digit blocks. One extra digit is ignored, 30
    // digits yield only the first block, and 15 digits yield nothing.
    EXPECT_EQ(DesDecryptHex(hex + QStringLiteral("F"), key), plain);
    EXPECT_EQ(DesDecryptHex(hex.left(30), key), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(DesDecryptHex(hex.left(15), key), QString());
}

TEST(DesHex, ParsesDigitsAndRefusesOthers)
{
    // Either case is accepted and an empty string reads as 0. As the nine-digit and 40-digit rows
    // show, extra digits push the earliest ones out, leaving the low 32 bits.
    const struct
    {
        QString text;
        std::uint32_t value;
    } rows[] = {
            {QString(), 0u},
            {QStringLiteral("0"), 0u},
            {QStringLiteral("fF"), 0xFFu},
            {QStringLiteral("7fFfFfFf"), 0x7FFFFFFFu},
            {QStringLiteral("123456789"), 0x23456789u},
            {QString(40, QLatin1Char('F')), 0xFFFFFFFFu},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ParseHexDigits(row.text), row.value) << qPrintable(row.text);

    // Any character outside 0-9, a-f and A-F, including a space or an x prefix, raises this
    // message, also when it turns up inside DesDecryptHex.
    const QString expected = QStringLiteral("Error: not a Hex String");
    for (const QString &text : {QStringLiteral("0G"), QStringLiteral(" 1"), QStringLiteral("0x1")})
        EXPECT_EQ(errorText([&] { ParseHexDigits(text); }), expected) << qPrintable(text);
    EXPECT_EQ(errorText([] { DesDecryptHex(QStringLiteral("0G"), QStringLiteral("k")); }),
              expected);
}

// A password as the shop keeps it; the value was produced by OpenSSL's DES-ECB with zero padding.
TEST(DesHex, MatchesAStoredPassword)
{
    // The result must match both the stored value and OpenSSL, and the stored value must decrypt
    // back, so existing stored data keeps working.
    const QString stored = QStringLiteral("516645770A716A3EC1C5730BEEAE9D5D");
    EXPECT_EQ(DesEncryptHex(QStringLiteral("Orvane#2024"), QStringLiteral("47203518")), stored);
    EXPECT_EQ(openSslEncryptHex(QStringLiteral("Orvane#2024"), QStringLiteral("47203518")), stored);
    EXPECT_EQ(DesDecryptHex(stored, QStringLiteral("47203518")), QStringLiteral("Orvane#2024"));
}

} // namespace
