#pragma once

#include <QString>

// What of an outside text (a start argument, a link, an address) may reach the log.
namespace LogRedaction {

// `text` with every secret replaced by "***": the user-info ("user:password") of each address
// in it, and the values of the query and fragment items token, code, access_token, id_token and
// refresh_token. Items and addresses are also found inside percent-encoded values (an address
// carried by another one), and a key counts by its decoded spelling ("tok%65n" is "token").
QString redacted(const QString &text);

// `text` with the password of each Wi-Fi join command in it ("wlan <network> <password> -e",
// arguments in the machine's console escaping, so without spaces) replaced by "***". Covers
// the command as sent and wherever the machine echoes it back.
QString withWifiPasswordMasked(const QString &text);

} // namespace LogRedaction
