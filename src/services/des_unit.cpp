/*
 * Implements DES from FIPS 46-3 with fixed tables and bit-picking helpers, plus text wrappers
 * around it, and keeps no state between calls. Encrypting pads the text with NULs to a multiple of
 * 8 characters. cryptBlocks then builds the 16 round keys once from the key text and runs each
 * 8-byte block through DesCryptBlock. The hex form writes each output byte as two upper-case
 * digits. Decrypting reads the digit pairs back through ParseHexDigits, runs the blocks with the
 * round keys in reverse order, and strips trailing NULs. Only the low byte of each character takes
 * part, both for the text and for the key.
 */
#include "des_unit.h"

#include "serviceerror.h"

namespace {

// The tables of FIPS 46-3 in the rows of the standard; bit 1 is the most significant bit of
// the input.
// clang-format off
constexpr std::uint8_t InitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10,  2,
    60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6,
    64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1,
    59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5,
    63, 55, 47, 39, 31, 23, 15,  7};

constexpr std::uint8_t FinalPermutation[64] = {
    40,  8, 48, 16, 56, 24, 64, 32,
    39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30,
    37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28,
    35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26,
    33,  1, 41,  9, 49, 17, 57, 25};

constexpr std::uint8_t Expansion[48] = {
    32,  1,  2,  3,  4,  5,
     4,  5,  6,  7,  8,  9,
     8,  9, 10, 11, 12, 13,
    12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21,
    20, 21, 22, 23, 24, 25,
    24, 25, 26, 27, 28, 29,
    28, 29, 30, 31, 32,  1};

constexpr std::uint8_t RoundPermutation[32] = {
    16,  7, 20, 21,
    29, 12, 28, 17,
     1, 15, 23, 26,
     5, 18, 31, 10,
     2,  8, 24, 14,
    32, 27,  3,  9,
    19, 13, 30,  6,
    22, 11,  4, 25};

constexpr std::uint8_t PermutedChoice1[56] = {
    57, 49, 41, 33, 25, 17,  9,
     1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27,
    19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,
     7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29,
    21, 13,  5, 28, 20, 12,  4};

constexpr std::uint8_t PermutedChoice2[48] = {
    14, 17, 11, 24,  1,  5,
     3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8,
    16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55,
    30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53,
    46, 42, 50, 36, 29, 32};

// The shifts add up to 28, so after round 16 both halves are back where they started.
constexpr std::uint8_t LeftShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Each box is indexed by row (outer bits) * 16 + column (inner four bits).
constexpr std::uint8_t SBoxes[8][64] = {
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11}};
// clang-format on

constexpr int BlockSize = 8;

// Picks bits of an inputBits-wide value in table order; table entries count from the top bit.
template<std::size_t N>
std::uint64_t permute(std::uint64_t input, int inputBits, const std::uint8_t (&table)[N])
{
    // Entry p takes bit inputBits-p, so entries must lie in 1..inputBits. For example, entry 1 on
    // a 64-bit input takes bit 63. The first entry ends up as the top bit of the N-bit result.
    std::uint64_t output = 0;
    for (const std::uint8_t position : table)
        output = (output << 1) | ((input >> (inputBits - position)) & 1u);
    return output;
}

std::uint64_t loadBigEndian(const std::uint8_t *bytes, int count)
{
    // bytes[0] is the most significant byte; for example, {0x01, 0x02} with count 2 gives 0x0102.
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void storeBigEndian(std::uint64_t value, std::uint8_t *bytes, int count)
{
    // Only the low count bytes are written, last byte lowest. For a round key, 48 bits go into 6
    // bytes.
    for (int i = count - 1; i >= 0; --i) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

std::uint32_t rotateLeft28(std::uint32_t half, int count)
{
    // The mask keeps the result to 28 bits. For example, a half with only bit 27 set, rotated by
    // 1, becomes 1.
    return ((half << count) | (half >> (28 - count))) & 0x0FFFFFFFu;
}

std::uint32_t feistel(std::uint32_t right, std::uint64_t roundKey)
{
    // Expansion widens the 32-bit half to 48 bits so that it can be combined with the 48-bit round
    // key.
    const std::uint64_t mixed = permute(right, 32, Expansion) ^ roundKey;
    std::uint32_t substituted = 0;
    for (int box = 0; box < 8; ++box) {
        // Box 0 takes bits 47..42, and each next box takes the next six bits down.
        const auto chunk = static_cast<unsigned>((mixed >> (42 - 6 * box)) & 0x3Fu);
        // The outer bits give the row and the inner four give the column. For example, chunk 0x25
        // (100101) gives row 3, column 2, index 50.
        const unsigned row = ((chunk & 0x20u) >> 4) | (chunk & 0x01u);
        const unsigned column = (chunk >> 1) & 0x0Fu;
        substituted = (substituted << 4) | SBoxes[box][row * 16 + column];
    }
    return static_cast<std::uint32_t>(permute(substituted, 32, RoundPermutation));
}

std::array<std::uint8_t, BlockSize> keyBytes(const QString &keyText)
{
    std::array<std::uint8_t, BlockSize> key{};
    // A shorter key is filled with zero bytes, and characters past the eighth are ignored.
    const qsizetype used = qMin<qsizetype>(keyText.size(), BlockSize);
    for (qsizetype i = 0; i < used; ++i)
        key[static_cast<std::size_t>(i)]
                = static_cast<std::uint8_t>(keyText.at(i).unicode() & 0xFFu);
    return key;
}

// Runs every complete 8-character block of text through the cipher; a trailing partial block is
// dropped.
QString cryptBlocks(TDesDirection direction, const QString &text, const QString &keyText)
{
    TDesSubkeys subkeys;
    // The round keys are built once per call and serve every block.
    DesMakeSubkeys(keyBytes(keyText).data(), subkeys);

    QString result;
    // For example, 20 characters give 2 blocks, and the last 4 are not processed.
    const qsizetype blocks = text.size() / BlockSize;
    result.reserve(blocks * BlockSize);
    std::uint8_t input[BlockSize];
    std::uint8_t output[BlockSize];
    for (qsizetype block = 0; block < blocks; ++block) {
        for (int i = 0; i < BlockSize; ++i)
            input[i] = static_cast<std::uint8_t>(text.at(block * BlockSize + i).unicode() & 0xFFu);
        DesCryptBlock(direction, subkeys, input, output);
        // Each output byte becomes one character from 0 to 255, so the result has 8 characters per
        // block.
        for (const std::uint8_t byte : output)
            result.append(QChar(char16_t(byte)));
    }
    return result;
}

} // namespace

void DesMakeSubkeys(const std::uint8_t key[8], TDesSubkeys &subkeys)
{
    // PC-1 selects 56 of the 64 key bits: c gets the upper 28, d the lower 28.
    const std::uint64_t selected = permute(loadBigEndian(key, BlockSize), 64, PermutedChoice1);
    auto c = static_cast<std::uint32_t>(selected >> 28);
    auto d = static_cast<std::uint32_t>(selected & 0x0FFFFFFFu);
    for (std::size_t round = 0; round < subkeys.size(); ++round) {
        c = rotateLeft28(c, LeftShifts[round]);
        d = rotateLeft28(d, LeftShifts[round]);
        const std::uint64_t joined = (std::uint64_t(c) << 28) | d;
        storeBigEndian(permute(joined, 56, PermutedChoice2), subkeys[round].data(), 6);
    }
}

void DesCryptBlock(TDesDirection direction,
                   const TDesSubkeys &subkeys,
                   const std::uint8_t input[8],
                   std::uint8_t output[8])
{
    const std::uint64_t permuted = permute(loadBigEndian(input, BlockSize), 64, InitialPermutation);
    auto left = static_cast<std::uint32_t>(permuted >> 32);
    auto right = static_cast<std::uint32_t>(permuted & 0xFFFFFFFFu);
    for (std::size_t round = 0; round < subkeys.size(); ++round) {
        // Decryption uses the same keys in reverse; its first round uses key 15.
        const std::size_t keyIndex = direction == ddEncrypt ? round : subkeys.size() - 1 - round;
        const std::uint32_t next
                = left ^ feistel(right, loadBigEndian(subkeys[keyIndex].data(), 6));
        // Each round's new right half comes from the old left half and the round function of the
        // old right half, and the old right half becomes the left.
        left = right;
        right = next;
    }
    // The halves swap back before the final permutation: the pre-output is R16 L16.
    const std::uint64_t preOutput = (std::uint64_t(right) << 32) | left;
    storeBigEndian(permute(preOutput, 64, FinalPermutation), output, BlockSize);
}

QString DesEncryptString(const QString &plainText, const QString &keyText)
{
    // Decryption strips every trailing NUL, so a text ending in one would not come back unchanged.
    // An empty text passes, pads to nothing, and gives an empty result.
    if (!plainText.isEmpty() && plainText.back().unicode() == 0)
        throw ServiceError(QString::fromUtf16(DesErrorLastCharNull));

    QString padded = plainText;
    const qsizetype remainder = padded.size() % BlockSize;
    // For example, 11 characters leave a remainder of 3, so 5 NULs are added to make 16.
    if (remainder != 0)
        padded.append(QString(BlockSize - remainder, QChar(char16_t(0))));
    return cryptBlocks(ddEncrypt, padded, keyText);
}

QString DesDecryptString(const QString &cipherText, const QString &keyText)
{
    QString plain = cryptBlocks(ddDecrypt, cipherText, keyText);
    qsizetype length = plain.size();
    // This removes the padding, and with it any NULs the plain text itself ended with.
    while (length > 0 && plain.at(length - 1).unicode() == 0)
        --length;
    plain.truncate(length);
    return plain;
}

QString DesEncryptHex(const QString &plainText, const QString &keyText)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    const QString cipher = DesEncryptString(plainText, keyText);
    QString hex;
    hex.reserve(cipher.size() * 2);
    for (const QChar character : cipher) {
        // For example, byte 0xA7 becomes "A7".
        const unsigned byte = character.unicode() & 0xFFu;
        hex.append(QChar(Digits[byte >> 4]));
        hex.append(QChar(Digits[byte & 0x0Fu]));
    }
    return hex;
}

QString DesDecryptHex(const QString &hexText, const QString &keyText)
{
    QString cipher;
    // A trailing odd digit is ignored; for example, "ABC" gives one byte.
    const qsizetype pairs = hexText.size() / 2;
    cipher.reserve(pairs);
    for (qsizetype i = 0; i < pairs; ++i)
        cipher.append(QChar(char16_t(ParseHexDigits(hexText.mid(i * 2, 2)))));
    return DesDecryptString(cipher, keyText);
}

std::uint32_t ParseHexDigits(const QString &text)
{
    // An empty text gives 0. Both letter cases are accepted: "1f" gives 31. Any other character
    // raises DesErrorNotHex.
    std::uint32_t value = 0;
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        std::uint32_t digit = 0;
        if (code >= u'0' && code <= u'9')
            digit = code - u'0';
        else if (code >= u'A' && code <= u'F')
            digit = code - u'A' + 10u;
        else if (code >= u'a' && code <= u'f')
            digit = code - u'a' + 10u;
        else
            throw ServiceError(QString::fromUtf16(DesErrorNotHex));
        value = value * 16u + digit;
    }
    return value;
}
