/*
 * Picks the user's sentence for a std::error_code in two steps: textFor looks for a fixed text by
 * kind of error, and fileErrorText translates it or, on null, wraps the system's message in a
 * general sentence. The texts share the translation context ModelLoader.
 */
#include "FileErrorText.h"

#include <QCoreApplication>

namespace {

// The literals come back untranslated: QT_TRANSLATE_NOOP just marks them for the translation
// tools. The lookup in fileErrorText must therefore name the same context.
const char *textFor(const std::error_code &ec)
{
    // Comparing with std::errc tests the portable condition, so codes of the system category match
    // as well as errno values in the generic one.
    if (ec == std::errc::is_a_directory)
        return QT_TRANSLATE_NOOP("ModelLoader",
                                 "The path is a folder, not a file. Choose a file inside it.");
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return QT_TRANSLATE_NOOP("ModelLoader",
                                 "You may not read this file. Ask its owner to share it, or "
                                 "copy it to a folder of yours.");
    if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
        return QT_TRANSLATE_NOOP("ModelLoader",
                                 "The file is no longer there. It may have been moved or "
                                 "deleted.");
    if (ec == std::errc::too_many_symbolic_link_levels)
        return QT_TRANSLATE_NOOP("ModelLoader",
                                 "The file is a link that leads in a circle. Choose the file it "
                                 "should lead to.");
    if (ec == std::errc::filename_too_long)
        return QT_TRANSLATE_NOOP("ModelLoader",
                                 "The file's path is too long. Move the file to a shorter path.");
    if (ec == std::errc::io_error)
        return QT_TRANSLATE_NOOP("ModelLoader",
                                 "The disk could not be read. Check the drive, or copy the file "
                                 "to another disk.");
    return nullptr;
}

} // namespace

QString fileErrorText(const std::error_code &ec)
{
    if (const char *text = textFor(ec))
        return QCoreApplication::translate("ModelLoader", text);
    return QCoreApplication::translate("ModelLoader", "The file cannot be read: %1")
        .arg(QString::fromStdString(ec.message()));
}

QString fileTooLargeText()
{
    return QCoreApplication::translate("ModelLoader", "The file is too large to import.");
}
