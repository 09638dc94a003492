#pragma once

// The rules envelope: "FNKL" | u16 version 1 | u16 reserved | IV 12 | ciphertext | tag 16,
// AES-256-GCM over the rule set's JSON in qCompress form. The key is the build's
// (FENRIK_RULES_KEY); the *WithKey forms take another 32-byte key, for tools and tests.
// Each failure text goes to `error` when given; it is left alone on success. Any thread.

#include <QByteArray>
#include <QString>

namespace RulesCrypto {

inline constexpr int kHeaderSize = 20;
inline constexpr int kTagSize = 16;
inline constexpr int kIvSize = 12;
inline constexpr int kKeySize = 32;
// A rules blob and its unpacked JSON are small; larger inputs are refused before any
// memory is spent on them.
inline constexpr int kMaxBlobBytes = 4 << 20;
inline constexpr int kMaxPlainBytes = 16 << 20;

QByteArray decrypt(const QByteArray &blob, QString *error = nullptr);
QByteArray encrypt(const QByteArray &plainJson, QString *error = nullptr);
QByteArray decryptWithKey(const QByteArray &blob, const QByteArray &key, QString *error = nullptr);
QByteArray encryptWithKey(const QByteArray &plainJson, const QByteArray &key,
                          QString *error = nullptr);
bool generateIv(unsigned char *buffer, int length, QString *error = nullptr);
bool isRulesBlob(const QByteArray &bytes);

// The build's 32-byte key.
QByteArray buildKey();

} // namespace RulesCrypto
