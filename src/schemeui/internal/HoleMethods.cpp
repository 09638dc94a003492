#include "HoleMethods.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// "Milling" in every shipped language, so that a project saved under another language
// still mills.
const char *const kShippedMillingTexts[] = {"铣削", "銑削"};

} // namespace

bool schemeui_internal::isMillingMethodText(const QString &method)
{
    const QString text = method.trimmed();
    return text.compare(QLatin1String(kMillingMethod), Qt::CaseInsensitive) == 0 ||
           text.compare(QCoreApplication::translate("Drill3DSchemeItemWgt", "Milling"),
                        Qt::CaseInsensitive) == 0 ||
           std::any_of(std::begin(kShippedMillingTexts), std::end(kShippedMillingTexts),
                       [&](const char *shipped) { return text == QString::fromUtf8(shipped); });
}
