#pragma once

#include <functional>

class QUrl;
class QWidget;

// Web pages the program sends the user to. When no browser opens (none installed, none
// configured), the user gets the address to copy instead of a click that does nothing.
// GUI thread only.
namespace BrowserLink {

// Opens `url` in the user's browser; when that fails, shows showNotOpened over `parent` and
// answers false.
bool open(QWidget *parent, const QUrl &url);
// The box that names the address a browser could not be opened for, selectable for copying.
void showNotOpened(QWidget *parent, const QUrl &url);
// Tests stand in for the browser; an empty function restores the system's.
void setOpener(std::function<bool(const QUrl &)> opener);

} // namespace BrowserLink
