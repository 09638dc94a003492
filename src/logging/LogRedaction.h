#pragma once

#include <QString>

// What of an outside text (a start argument, a link, an address) may reach the log.
namespace LogRedaction {

// `text` with every secret replaced by "***": the user-info ("user:password") of each address
// in it, and the values of the query and fragment items token, code, access_token, id_token and
// refresh_token. Items and addresses are also found inside percent-encoded values (an address
// carried by another one), and a key counts by its decoded spelling ("tok%65n" is "token").
// User-info is dropped in every spelling of an address that parsers accept: "scheme://",
// "//" alone, and "http:" or "https:" followed by any run of slashes or backslashes.
QString redacted(const QString &text);

// An address (a link to fetch, a page's address) as the log may show it: scheme, host and path
// without user-info, and the keys of its query with every value replaced by "***", whatever
// the key; a fragment becomes "#***".
QString addressForLog(const QString &address);

// `text` with the password of each Wi-Fi join command in it ("wlan <network> <password> -e",
// arguments in the machine's console escaping, so without spaces) replaced by "***". Covers
// the command as sent and wherever the machine echoes it back.
QString withWifiPasswordMasked(const QString &text);

} // namespace LogRedaction
