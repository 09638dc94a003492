/*
 * Shows the start page: a navigation panel on the left and a stack of pages, with the recent
 * projects as a grid of cards. On the first show the cards are built with placeholder pictures and
 * worker threads supply the thumbnails, whose results are applied on the GUI thread. Sign-in runs
 * through Auth0Manager and ApiClient and comes back in sltUpdateUserInfo. The caption of the login
 * button doubles as the signed-in state. GridLayoutManager owns the cards, and changes to them
 * need a relayout.
 */
#include "internal/HomeWidget.h"

#include "internal/GridLayoutManager.h"
#include "internal/BrowserLink.h"
#include "internal/Log.h"
#include "internal/SettingsKeys.h"
#include "internal/SyncThread.h"

#include <account/Auth0Manager.h>
#include <library/LibraryDatabase.h>
#include <library/LibraryListsReload.h>
#include <platform/AppDataPaths.h>
#include <project/ProjectManager.h>
#include <sync/ApiClient.h>
#include <widgets/MyMessageBox.h>
#include <widgets/TooltipLabel.h>

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkConfigurationManager>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <QVector>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

// Stands outside any namespace because Q_INIT_RESOURCE declares a function that must be found in
// the global one.
static void initHomeResources()
{
    Q_INIT_RESOURCE(home);
}

namespace {

// These texts are only marked here; tr() looks them up when they are shown. The context has to
// stay the class name, or the lookup finds nothing.
const char *const kTxtLoginRegister = QT_TRANSLATE_NOOP("HomeWidget", "Login/Register");
const char *const kTxtCreateProject = QT_TRANSLATE_NOOP("HomeWidget", "Create Project");
const char *const kTxtOpenProject = QT_TRANSLATE_NOOP("HomeWidget", "Open Project");
const char *const kTxtRecentFiles = QT_TRANSLATE_NOOP("HomeWidget", "Recent Project Files");
const char *const kTxtOnlineCommunity = QT_TRANSLATE_NOOP("HomeWidget", "Online Community");
const char *const kTxtUsageGuide = QT_TRANSLATE_NOOP("HomeWidget", "Usage Guide");
const char *const kTxtClear = QT_TRANSLATE_NOOP("HomeWidget", "Clear");
const char *const kTxtForm = QT_TRANSLATE_NOOP("HomeWidget", "Form");
const char *const kTxtNetworkError = QT_TRANSLATE_NOOP("HomeWidget", "Network Error");
const char *const kTxtOffline = QT_TRANSLATE_NOOP(
    "HomeWidget", "Currently not connected to the Internet, please check your network settings.");
const char *const kTxtNotActivated =
    QT_TRANSLATE_NOOP("HomeWidget", "Network configuration is not activated.");
const char *const kTxtTips = QT_TRANSLATE_NOOP("HomeWidget", "Tips");
const char *const kTxtLoginPrompt = QT_TRANSLATE_NOOP(
    "HomeWidget",
    "No user is logged in. Clicking \"Ok\" will initiate a login request, while clicking "
    "\"Cancel\" will cancel the login request.");
const char *const kTxtRemoveMissing = QT_TRANSLATE_NOOP(
    "HomeWidget",
    "The current file does not exist. Remove this file from the Recent Files list?");
const char *const kTxtSyncOk =
    QT_TRANSLATE_NOOP("HomeWidget", "Synchronizing database successfully!");
const char *const kTxtSyncFailed =
    QT_TRANSLATE_NOOP("HomeWidget", "Synchronizing the database failed!");

const char *const kLogInitRecent = "HomeWidget::__initRecenFile";
const char *const kLogRecentFiles = "Recent files:";
const char *const kLogNoImage = "Failed to get image for file:";
const char *const kLogFileName = "fileName:";
const char *const kLogThreadCleaned = "[HomeWidget] Sync thread cleaned up.";
const char *const kLogThreadError = "Sync Thread Error:";

// Deployment setting; the default is a placeholder.

const char *const kSelectedProperty = "selected";
const QLatin1String kTimeFormat("yyyy-MM-dd hh:mm:ss");
const QLatin1String kDefaultPrjImg(":/images/DefaultPrjImg.svg");
const QLatin1String kListStyle("QScrollArea{border: none;}");
const QLatin1String kEmptyStyle(
    "QScrollArea{ background-image: "
    "url(:/images/HomeEmptyImg.svg);background-repeat:no-repeat;background-position:center;}");
const QLatin1String kThumbStyle("border-radius: 6px; background-color:#F6F6F6;");

constexpr int kThumbWidth = 254;
constexpr int kThumbHeight = 191;
constexpr int kGridSpacing = 16;

// Indexes into the page stack. They hold only as long as setupUi adds the pages in this order.
enum Page
{
    PageCommunity = 0,
    PageGuide = 1,
    PageRecent = 2
};

// Shared by every HomeWidget of the process: once one has been shown, a second one does not load
// its recent files on show until resetFirstShow is called.
bool s_firstShowDone = false;

HomeWidget::NetworkProbe &networkProbe()
{
    // Empty by default, which makes networkState ask the system.
    static HomeWidget::NetworkProbe probe;
    return probe;
}

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
HomeWidget::NetworkState systemNetworkState()
{
    QNetworkConfigurationManager manager;
    if (!manager.isOnline())
        return HomeWidget::NetworkState::Offline;
    const QNetworkConfiguration config = manager.defaultConfiguration();
    // The states share bits, so a configuration that is merely defined already passes; one that is
    // undefined does not.
    const auto usable = QNetworkConfiguration::Defined | QNetworkConfiguration::Discovered
                        | QNetworkConfiguration::Active;
    if (!config.isValid() || !(config.state() & usable))
        return HomeWidget::NetworkState::NotActivated;
    return HomeWidget::NetworkState::Usable;
}
QT_WARNING_POP

HomeWidget::NetworkState networkState()
{
    const HomeWidget::NetworkProbe &probe = networkProbe();
    return probe ? probe() : systemNetworkState();
}

std::unique_ptr<QSettings> userSettings()
{
    auto settings = std::make_unique<QSettings>(AppDataPaths::configIni(), QSettings::IniFormat);
    // The codec is set before the first read, so non-ASCII names are decoded as UTF-8.
    settings->setIniCodec("UTF-8");
    return settings;
}

void removeUserKeys()
{
    const auto settings = userSettings();
    for (const char *key : {SettingsKeys::kUserName, SettingsKeys::kUserId,
                            SettingsKeys::kUserEmail, SettingsKeys::kAuth0Id})
        settings->remove(QLatin1String(key));
    // Written out at once, so a settings object opened next no longer sees the removed user.
    settings->sync();
}

// Decoded once; QImage, unlike QPixmap, may outlive the application object.
const QImage &defaultProjectImage()
{
    static const QImage image(kDefaultPrjImg);
    return image;
}

QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A handler that only drops its own connection again on the first emission:
// the sign-in brought up to date is all the page waits for.
template <typename Signal>
void connectOnce(Auth0Manager *sender, Signal signal, QObject *context)
{
    // The lambda has to exist before connect returns the handle it will need, so both share a heap
    // cell that is filled in afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(sender, signal, context,
                                   [connection]() { QObject::disconnect(*connection); });
}

} // namespace

// Plain pointers into the widget tree: the widgets belong to their Qt parents, and this struct
// deletes none of them.
struct HomeWidget::Ui
{
    QHBoxLayout *horizontalLayout = nullptr;
    QWidget *widget_3 = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QPushButton *btnTxtLoginOrRegister = nullptr;
    QFrame *line = nullptr;
    QPushButton *btnTxtMainCreatePrj = nullptr;
    QPushButton *btnTxtOpenProject = nullptr;
    QWidget *widget_Latest_Used_Files = nullptr;
    QLabel *label_Latest_Used_Files = nullptr;
    QWidget *widget_Online_Community = nullptr;
    QLabel *label_Online_Community = nullptr;
    QWidget *widget_Usage_Guide = nullptr;
    QLabel *label_widget_Usage_Guide = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_Latest_Used = nullptr;
    QPushButton *btnTxtClear = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QGridLayout *gridLayout = nullptr;
};

void HomeWidget::setNetworkProbe(NetworkProbe probe)
{
    // Replaces the probe for all instances; an empty one brings the system query back.
    networkProbe() = std::move(probe);
}

void HomeWidget::resetFirstShow()
{
    s_firstShowDone = false;
}

void HomeWidget::registerResources()
{
    initHomeResources();
}

HomeWidget::HomeWidget(ProjectManager &project, QWidget *parent)
    : HomeWidget(project, Auth0Manager::instance(), parent)
{
}

HomeWidget::HomeWidget(ProjectManager &project, Auth0Manager *authManager, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui>()), m_project(project), m_pAuth(authManager)
{
    // Has to come before any picture is loaded from the resources. defaultProjectImage decodes
    // only once, so an attempt made too early would leave it null for good.
    registerResources();
    setupUi();
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);

    connect(m_pAuth, &Auth0Manager::sigUpdateUserInfo, this, &HomeWidget::sltUpdateUserInfo);
    connect(m_pAuth, &Auth0Manager::browserNotOpened, this,
            [this](const QUrl &url) { BrowserLink::showNotOpened(this, url); });

    m_pGridManager = new GridLayoutManager(ui->gridLayout, this);
    // Container and scroll area are what the manager measures: the first gives the outer margins,
    // the second the visible width.
    m_pGridManager->setContainerWidget(ui->scrollAreaWidgetContents);
    m_pGridManager->setScrollArea(ui->scrollArea);
    m_pGridManager->setItemSize(m_nCardWidth, m_nCardHeight);
    m_pGridManager->setSpacing(kGridSpacing);

    ui->scrollArea->setWidgetResizable(true);
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui->scrollAreaWidgetContents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The viewport can change its width without this widget being resized, for example when the
    // scroll bar appears, so its own resize events are watched.
    ui->scrollArea->viewport()->installEventFilter(this);

    ui->gridLayout_2->setContentsMargins(16, 16, 16, 16);
    ui->gridLayout_2->setAlignment(ui->gridLayout, Qt::AlignHCenter | Qt::AlignTop);

    // Comes after the card size and the 16-pixel margins are set, since both enter the result. It
    // replaces the provisional 360 from setupUi and leaves room for one whole column.
    ui->scrollArea->setMinimumWidth(m_pGridManager->minimumWidth());

    initUserInfo();
    selectNavigationEntry(ui->widget_Latest_Used_Files);
    // Only the entry is hidden. Its page stays in the stack, which keeps the numbers in Page
    // right.
    ui->widget_Online_Community->hide();
}

HomeWidget::~HomeWidget()
{
    // A sync thread still running is ended before the widget goes away.
    if (m_pSyncThread && m_pSyncThread->isRunning())
        stopSyncThread();
}

// Builds the whole widget tree by hand: left panel first, then the three pages, then texts and
// signal connections, which need the finished tree.
void HomeWidget::setupUi()
{
    setObjectName(QStringLiteral("HomeWidget"));
    resize(977, 608);

    ui->horizontalLayout = new QHBoxLayout(this);
    ui->horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui->horizontalLayout->setContentsMargins(0, 0, 0, 0);

    // Left panel.
    ui->widget_3 = new QWidget(this);
    ui->widget_3->setObjectName(QStringLiteral("widget_3"));
    ui->widget_3->setMinimumWidth(268);
    ui->widget_3->setMaximumWidth(268);
    ui->verticalLayout_2 = new QVBoxLayout(ui->widget_3);
    ui->verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    ui->verticalLayout_2->setSpacing(16);
    ui->verticalLayout_2->setContentsMargins(16, 16, 16, 16);

    ui->btnTxtLoginOrRegister = new QPushButton(ui->widget_3);
    ui->btnTxtLoginOrRegister->setObjectName(QStringLiteral("btnTxtLoginOrRegister"));
    ui->btnTxtLoginOrRegister->setFixedSize(236, 48);
    ui->verticalLayout_2->addWidget(ui->btnTxtLoginOrRegister);

    ui->line = new QFrame(ui->widget_3);
    ui->line->setObjectName(QStringLiteral("line"));
    ui->line->setFrameShape(QFrame::HLine);
    ui->line->setFrameShadow(QFrame::Sunken);
    ui->verticalLayout_2->addWidget(ui->line);

    // Each pair holds the address of a field in Ui, so the loop both creates the button and stores
    // it under its field.
    for (auto [button, name] : {std::pair{&ui->btnTxtMainCreatePrj, "btnTxtMainCreatePrj"},
                                std::pair{&ui->btnTxtOpenProject, "btnTxtOpenProject"}}) {
        *button = new QPushButton(ui->widget_3);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setMinimumSize(236, 32);
        (*button)->setMaximumSize(QWIDGETSIZE_MAX, 32);
        ui->verticalLayout_2->addWidget(*button);
    }

    // One row of the navigation panel: the first two members say which Ui fields receive the
    // created widgets, the others are object names for the row's parts.
    struct Entry
    {
        QWidget **widget;
        QLabel **text;
        const char *name;
        const char *layout;
        const char *icon;
        const char *textName;
        const char *arrow;
    };
    const Entry entries[] = {
        {&ui->widget_Latest_Used_Files, &ui->label_Latest_Used_Files, "widget_Latest_Used_Files",
         "horizontalLayout_3", "lblRecentListImg2", "label_Latest_Used_Files", "label_dropRight"},
        {&ui->widget_Online_Community, &ui->label_Online_Community, "widget_Online_Community",
         "horizontalLayout_4", "label_8", "label_Online_Community", "label_dropRight_2"},
        {&ui->widget_Usage_Guide, &ui->label_widget_Usage_Guide, "widget_Usage_Guide",
         "horizontalLayout_5", "lblGuideImg", "label_widget_Usage_Guide", "label_dropRight_3"},
    };
    for (const Entry &entry : entries) {
        auto *widget = new QWidget(ui->widget_3);
        widget->setObjectName(QLatin1String(entry.name));
        widget->setFixedHeight(40);
        auto *layout = new QHBoxLayout(widget);
        layout->setObjectName(QLatin1String(entry.layout));
        layout->setContentsMargins(16, 0, 16, 0);
        QLabel *icon = makeLabel(widget, entry.icon);
        icon->setMinimumWidth(18);
        icon->setMaximumSize(20, 20);
        layout->addWidget(icon);
        QLabel *text = makeLabel(widget, entry.textName);
        layout->addWidget(text);
        QLabel *arrow = makeLabel(widget, entry.arrow);
        arrow->setFixedSize(12, 12);
        layout->addWidget(arrow);
        ui->verticalLayout_2->addWidget(widget);
        *entry.widget = widget;
        *entry.text = text;
    }
    // The expanding spacer takes up the spare height and so keeps the buttons and entries at the
    // top.
    ui->verticalLayout_2->addItem(
        new QSpacerItem(20, 384, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui->horizontalLayout->addWidget(ui->widget_3);

    // Page stack.
    ui->stackedWidget = new QStackedWidget(this);
    ui->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    QFont bigFont;
    bigFont.setPointSize(53);
    // The label is placed by fixed geometry, without a layout, so it does not follow the page's
    // size. The page has no parent until the stack takes it over, and the label is returned so
    // that retranslateUi can fill it.
    auto addTextPage = [&](const char *pageName, const char *labelName, const QRect &geometry) {
        auto *page = new QWidget();
        page->setObjectName(QLatin1String(pageName));
        QLabel *label = makeLabel(page, labelName);
        label->setGeometry(geometry);
        label->setFont(bigFont);
        label->setAlignment(Qt::AlignCenter);
        ui->stackedWidget->addWidget(page);
        return label;
    };
    // These two calls give the pages index 0 and 1; the recent files page, added further down,
    // becomes 2.
    ui->label = addTextPage("page", "label", QRect(20, 70, 671, 241));
    ui->label_2 = addTextPage("page_2", "label_2", QRect(130, 140, 531, 241));

    auto *page3 = new QWidget();
    page3->setObjectName(QStringLiteral("page_3"));
    auto *verticalLayout = new QVBoxLayout(page3);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto *header = new QWidget(page3);
    header->setObjectName(QStringLiteral("widget"));
    auto *horizontalLayout_2 = new QHBoxLayout(header);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Starts from the style's margins so that only the top one differs.
    QMargins headerMargins = horizontalLayout_2->contentsMargins();
    headerMargins.setTop(22);
    horizontalLayout_2->setContentsMargins(headerMargins);
    QLabel *listImg = makeLabel(header, "lblRecentListImg");
    listImg->setMinimumWidth(18);
    listImg->setMaximumWidth(20);
    horizontalLayout_2->addWidget(listImg);
    ui->label_Latest_Used = makeLabel(header, "label_Latest_Used");
    ui->label_Latest_Used->setAlignment(Qt::AlignCenter);
    horizontalLayout_2->addWidget(ui->label_Latest_Used);
    horizontalLayout_2->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui->btnTxtClear = new QPushButton(header);
    ui->btnTxtClear->setObjectName(QStringLiteral("btnTxtClear"));
    ui->btnTxtClear->setMinimumSize(83, 32);
    ui->btnTxtClear->setMaximumSize(100, 32);
    horizontalLayout_2->addWidget(ui->btnTxtClear);
    verticalLayout->addWidget(header);

    ui->scrollArea = new QScrollArea(page3);
    ui->scrollArea->setObjectName(QStringLiteral("scrollArea"));
    ui->scrollArea->setMinimumWidth(360);
    ui->scrollArea->setWidgetResizable(true);
    ui->scrollAreaWidgetContents = new QWidget();
    ui->scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    ui->scrollAreaWidgetContents->setGeometry(0, 0, 691, 530);
    ui->gridLayout_2 = new QGridLayout(ui->scrollAreaWidgetContents);
    ui->gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    ui->gridLayout = new QGridLayout();
    ui->gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // The card grid sits inside an outer grid. That outer layout carries the margins and the
    // alignment, while the inner one can be emptied and refilled freely.
    ui->gridLayout_2->addLayout(ui->gridLayout, 0, 0);
    // The contents have their layout before they are handed over, as QScrollArea requires; the
    // area then owns them.
    ui->scrollArea->setWidget(ui->scrollAreaWidgetContents);
    verticalLayout->addWidget(ui->scrollArea);
    ui->stackedWidget->addWidget(page3);
    ui->horizontalLayout->addWidget(ui->stackedWidget);

    // Sets the text of each label and button it names, so it can run only after all of them exist.
    retranslateUi();
    ui->stackedWidget->setCurrentIndex(PageRecent);
    // Connects slots such as on_btnTxtClear_clicked by object name. Renaming a button or its slot
    // breaks the link without a compile error, and a button created after this call would not be
    // connected.
    QMetaObject::connectSlotsByName(this);
}

void HomeWidget::retranslateUi()
{
    setWindowTitle(tr(kTxtForm));
    // Puts the button back to its signed-out caption, which the click handler reads as the state.
    // A user name therefore has to be set after this method, as initUserInfo does.
    ui->btnTxtLoginOrRegister->setText(tr(kTxtLoginRegister));
    ui->btnTxtMainCreatePrj->setText(tr(kTxtCreateProject));
    ui->btnTxtOpenProject->setText(tr(kTxtOpenProject));
    ui->label_Latest_Used_Files->setText(tr(kTxtRecentFiles));
    ui->label_Online_Community->setText(tr(kTxtOnlineCommunity));
    ui->label_widget_Usage_Guide->setText(tr(kTxtUsageGuide));
    ui->label->setText(tr(kTxtOnlineCommunity));
    ui->label_2->setText(tr(kTxtUsageGuide));
    ui->label_Latest_Used->setText(tr(kTxtRecentFiles));
    ui->btnTxtClear->setText(tr(kTxtClear));
}

void HomeWidget::initUserInfo()
{
    for (QWidget *entry :
         {ui->widget_Latest_Used_Files, ui->widget_Online_Community, ui->widget_Usage_Guide}) {
        entry->setAttribute(Qt::WA_Hover);
        // The entries are plain widgets without a clicked signal, so their mouse presses are
        // caught in eventFilter.
        entry->installEventFilter(this);
    }
    ui->stackedWidget->setCurrentIndex(PageRecent);

    // Offline nothing is read: a stored name can be neither confirmed nor dropped.
    if (networkState() != NetworkState::Usable)
        return;
    const QString userName =
        userSettings()->value(QLatin1String(SettingsKeys::kUserName)).toString();
    if (userName.isEmpty())
        return;
    // A stored name counts only together with a live login. If the login is gone, the leftover
    // user keys are removed and the button keeps its signed-out caption.
    if (m_pAuth && m_pAuth->isLoggedIn())
        ui->btnTxtLoginOrRegister->setText(userName);
    else
        removeUserKeys();
}

bool HomeWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Handled first and left at once, so a click into the card area is never taken for a
    // navigation entry.
    if (watched == ui->scrollArea->viewport()) {
        if (event->type() == QEvent::Resize)
            m_pGridManager->relayout();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            selectNavigationEntry(widget);
            // Consumes the press, so the entry itself does not process it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Marks the entry, then acts on it: two entries switch the page, while the guide opens in the
// browser and leaves the current page showing.
void HomeWidget::selectNavigationEntry(QWidget *widget)
{
    markSelectedEntry(widget);
    if (widget == ui->widget_Latest_Used_Files) {
        sltStackedCurrentRowChanged(PageRecent);
    } else if (widget == ui->widget_Online_Community) {
        sltStackedCurrentRowChanged(PageCommunity);
    } else if (widget == ui->widget_Usage_Guide) {
        // The address may be set in the user's configuration; the built-in default applies when
        // the key is missing.
        const QString url =
            userSettings()->value(QLatin1String(SettingsKeys::kUsageGuideUrl),
                                 QLatin1String(SettingsKeys::kDefaultUsageGuideUrl)).toString();
        BrowserLink::open(this, QUrl(url));
    }
}

void HomeWidget::markSelectedEntry(QWidget *widget)
{
    // A style sheet rule that depends on a property is evaluated when the widget is polished, so
    // changing the property alone would not change the look.
    const auto repolish = [](QWidget *entry) {
        entry->style()->unpolish(entry);
        entry->style()->polish(entry);
    };
    // All entries are cleared first, so at most one is marked afterwards.
    for (QWidget *entry :
         {ui->widget_Latest_Used_Files, ui->widget_Online_Community, ui->widget_Usage_Guide}) {
        entry->setProperty(kSelectedProperty, false);
        repolish(entry);
    }
    if (!widget)
        return;
    widget->setProperty(kSelectedProperty, true);
    repolish(widget);
    m_pSelectedEntry = widget;
}

void HomeWidget::sltStackedCurrentRowChanged(int index)
{
    ui->stackedWidget->setCurrentIndex(index);
}

void HomeWidget::refreshRecentFiles()
{
    // The loading below only adds cards, so without this each refresh would show the list twice.
    m_pGridManager->clear();
    __initRecenFile();
}

void HomeWidget::__initRecenFile()
{
    QVector<QString> files;
    m_project.loadRecentFiles(files);
    qCDebug(lcAppHome) << kLogInitRecent << kLogRecentFiles << files;

    for (const QString &path : qAsConst(files)) {
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        // A missing file still gets a card, with an empty time, so the user can click it and have
        // it removed from the list.
        const QString timeText =
            info.exists() ? info.lastModified().toString(kTimeFormat) : QString();
        // The placeholder first; the thumbnail follows from a worker.
        creatorRecentFile(QImage(), path, timeText);
    }
    // addWidget only records the cards; this one call places them all.
    m_pGridManager->relayout();
    setListStyle(!files.isEmpty());
}

void HomeWidget::setListStyle(bool hasCards)
{
    ui->scrollArea->setStyleSheet(hasCards ? kListStyle : kEmptyStyle);
}

// Builds one card: thumbnail button, name and time from top to bottom. It hands the card to the
// grid manager and, if no picture was passed in, starts loading one.
void HomeWidget::creatorRecentFile(const QImage &image, const QString &filePath,
                                   const QString &timeText)
{
    // Parentless until the grid places it; the grid manager deletes it.
    auto *card = new QWidget();
    card->setFixedSize(m_nCardWidth, m_nCardHeight);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 16, 0, 12);
    layout->setSpacing(8);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto *thumb = new QPushButton(card);
    thumb->setFixedSize(kThumbWidth, kThumbHeight);
    thumb->setStyleSheet(kThumbStyle);
    QPixmap pixmap;
    // The picture given comes first, then the built-in default. If that cannot be decoded either,
    // a grey area of the same size keeps the card's shape.
    if (!image.isNull()) {
        pixmap = QPixmap::fromImage(image);
    } else if (!defaultProjectImage().isNull()) {
        pixmap = QPixmap::fromImage(defaultProjectImage());
    } else {
        pixmap = QPixmap(thumb->size());
        pixmap.fill(Qt::lightGray);
    }
    thumb->setIcon(QIcon(pixmap));
    // The icon fills the button, so the whole picture is the click area.
    thumb->setIconSize(thumb->size());
    layout->addWidget(thumb, 0, Qt::AlignHCenter);

    // File names are shown as they are, never as markup. The card has room for one line below
    // the thumbnail: a longer name wrapped over the thumbnail, so it is cut off with an
    // ellipsis instead and shown whole as the tooltip.
    auto *nameLabel = new TooltipLabel(card);
    nameLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    nameLabel->setMaximumWidth(m_nCardWidth);
    // The column under the thumbnail, which the label is given at least.
    nameLabel->setMinimumWidth(kThumbWidth);
    nameLabel->setTooltipText(QFileInfo(filePath).fileName());
    layout->addWidget(nameLabel);

    auto *timeLabel = new QLabel(timeText, card);
    timeLabel->setTextFormat(Qt::PlainText);
    timeLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    timeLabel->setMaximumWidth(m_nCardWidth);
    layout->addWidget(timeLabel);

    // The button is a child of the card, so this connection ends with the card and the captured
    // pointer is valid whenever a click arrives.
    connect(thumb, &QPushButton::clicked, this,
            [this, filePath, card]() { openRecentCard(filePath, card); });
    m_pGridManager->addWidget(card);
    // Only cards showing a placeholder load a picture, and a missing file is not tried at all.
    if (image.isNull() && QFileInfo::exists(filePath))
        loadThumbnail(thumb, filePath);
}

void HomeWidget::loadThumbnail(QPushButton *thumb, const QString &filePath)
{
    // Decoded straight to the pixels shown, so a card holds no more than that.
    const qreal ratio = devicePixelRatioF();
    // Rounded up so that the picture is never smaller than its area: at a ratio of 1.25, 317.5 by
    // 238.75 becomes 318 by 239 pixels.
    const QSize shown(int(std::ceil(kThumbWidth * ratio)), int(std::ceil(kThumbHeight * ratio)));
    // Fetched here on the GUI thread, so the worker does not have to reach into m_project.
    const ZipLimits limits = m_project.archiveLimits();
    // The worker gets copies only and touches no widget. The watcher lives
    // on the GUI thread as a child of the button: once the card is gone, so
    // is the watcher, and a late result is dropped.
    auto *watcher = new QFutureWatcher<QImage>(thumb);
    connect(watcher, &QFutureWatcher<QImage>::finished, thumb, [thumb, watcher]() {
        const QImage image = watcher->result();
        watcher->deleteLater();
        // A null image means that reading failed; the placeholder then stays.
        if (!image.isNull())
            thumb->setIcon(QIcon(QPixmap::fromImage(image)));
    });
    // Set after finished is connected, so a job that ends at once is still noticed.
    watcher->setFuture(QtConcurrent::run([filePath, limits, shown]() {
        QImage image;
        QString error;
        if (!ProjectManager::readThumbnail(filePath, limits, image, error, shown)) {
            qCWarning(lcAppHome) << kLogNoImage << filePath << error;
            // The error text is logged on the worker; the GUI side learns of the failure only
            // through the null image.
            return QImage();
        }
        return image;
    }));
}

void HomeWidget::openRecentCard(const QString &filePath, QWidget *card)
{
    // Checked again at the click, because the file may have been deleted or restored since the
    // card was built.
    if (QFile::exists(filePath)) {
        emit sigOpenPrjFilePath(filePath);
        qCDebug(lcAppHome) << kLogFileName << filePath;
        return;
    }
    const int answer = MyMessageBox::questionButtons(nullptr, tr(kTxtTips), tr(kTxtRemoveMissing),
                                                     QMessageBox::Yes, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // This runs inside the click of the card's own button. The manager defers the deletion, so the
    // button, and the handler's copy that filePath refers to, last until the click is done.
    m_pGridManager->removeWidget(card);
    QString error;
    m_project.removeRecentFile(filePath, error);
    // With the last card gone, the background picture for an empty list returns.
    if (m_pGridManager->count() < 1)
        setListStyle(false);
}

void HomeWidget::on_btnTxtClear_clicked()
{
    // The cards, the stored list and the background are changed together, so the page matches the
    // stored list without a reload.
    m_pGridManager->clear();
    m_project.clearRecentFiles();
    setListStyle(false);
}

void HomeWidget::on_btnTxtMainCreatePrj_clicked()
{
    emit sigNewProject();
}

void HomeWidget::on_btnTxtOpenProject_clicked()
{
    emit sigOpenProject();
}

void HomeWidget::on_btnTxtLoginOrRegister_clicked()
{
    // The caption is the only state tested: the translated "Login/Register" means signed out, and
    // any other text is a user name, so the click signs out.
    if (ui->btnTxtLoginOrRegister->text() == tr(kTxtLoginRegister)) {
        requestLogin();
        return;
    }
    if (m_pAuth)
        m_pAuth->logout();
}

// Returns true without a message when the network is usable; otherwise it tells the user which of
// the two problems was found and returns false.
bool HomeWidget::checkNetworkOrWarn()
{
    switch (networkState()) {
    case NetworkState::Offline:
        MyMessageBox::warning(this, tr(kTxtNetworkError), tr(kTxtOffline), QMessageBox::Ok, 0);
        return false;
    case NetworkState::NotActivated:
        MyMessageBox::warning(this, tr(kTxtNetworkError), tr(kTxtNotActivated), QMessageBox::Ok,
                              0);
        return false;
    case NetworkState::Usable:
        break;
    }
    return true;
}

// Fetches the user's name by one of three ways: at once with a valid token, after a token refresh
// when the token has run out, or after a full login. Each ends in fetchUserInfo, whose answer goes
// to sltUpdateUserInfo.
void HomeWidget::requestLogin()
{
    if (!checkNetworkOrWarn() || !m_pAuth)
        return;
    // A new client per click; each goes away after its first answer.
    auto *client = new ApiClient(this);
    connect(client, &ApiClient::sigGetUserInfo, this, &HomeWidget::sltUpdateUserInfo);
    connect(client, &ApiClient::sigGetUserInfo, client, &QObject::deleteLater);
    if (!m_pAuth->isLoggedIn()) {
        // The client is the receiver, so the connection disappears with it and a later login does
        // not reach a deleted client. Connected before the login starts, so the success cannot be
        // missed.
        connect(m_pAuth, &Auth0Manager::authorizationSuccess, client, &ApiClient::fetchUserInfo);
        m_pAuth->startLogin(false);
    } else if (m_pAuth->isAccessTokenValid()) {
        client->fetchUserInfo();
    } else {
        connect(m_pAuth, &Auth0Manager::tokenRefreshed, client, &ApiClient::fetchUserInfo);
        m_pAuth->refreshToken();
    }
}

void HomeWidget::sltUpdateUserInfo(const QString &userName, const QString &userId)
{
    Q_UNUSED(userId)
    ui->btnTxtLoginOrRegister->setText(userName);
    // The signed-out caption arriving as a name stands for "nobody": the button shows it and the
    // stored user keys are removed. Any other name is announced as a sign-in.
    if (userName == tr(kTxtLoginRegister))
        removeUserKeys();
    else
        emit sigSignedIn();
}

// Brings the sign-in up to date. It does nothing for a user who never signed in, refreshes a token
// that has run out, and asks before starting a new login.
void HomeWidget::sltUpdateAllDataBase()
{
    // Without a stored name there was no sign-in to renew, so neither a network warning nor a
    // login prompt appears.
    if (userSettings()->value(QLatin1String(SettingsKeys::kUserName)).toString().isEmpty())
        return;
    if (!checkNetworkOrWarn() || !m_pAuth)
        return;
    if (m_pAuth->isLoggedIn()) {
        if (!m_pAuth->isAccessTokenValid()) {
            connectOnce(m_pAuth.data(), &Auth0Manager::tokenRefreshed, this);
            m_pAuth->refreshToken();
        }
        return;
    }
    MyMessageBox box(MyMessageBox::Information, tr(kTxtTips), tr(kTxtLoginPrompt),
                     QMessageBox::NoButton, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // exec() runs an event loop in which the manager may be destroyed, so the pointer is tested
    // again after it.
    if (box.exec() != QMessageBox::Ok || !m_pAuth)
        return;
    connectOnce(m_pAuth.data(), &Auth0Manager::authorizationSuccess, this);
    m_pAuth->startLogin(false);
}

// Only notes the pair for stopSyncThread; nothing is started or connected here.
void HomeWidget::setSyncThread(QThread *thread, QObject *worker)
{
    m_pSyncThread = thread;
    m_pSyncWorker = worker;
}

void HomeWidget::stopSyncThread()
{
    // The thread is ended first and the lists are reloaded after that, so the reload follows the
    // end of the sync.
    endSyncThread(m_pSyncThread, m_pSyncWorker, lcAppHome());
    qCDebug(lcAppHome) << kLogThreadCleaned;
    reloadLibraryLists(QLatin1String(LibraryDatabase::kHomeWidgetConnection));
}

void HomeWidget::sltSyncDataBaseFinished(bool success, const QString &message)
{
    Q_UNUSED(message)
    qCDebug(lcAppHome).noquote() << (success ? tr(kTxtSyncOk) : tr(kTxtSyncFailed));
    // Failure takes the same way out as success: the thread is ended and the lists are reloaded in
    // both cases.
    stopSyncThread();
}

void HomeWidget::sltSyncThreadError(const QString &error)
{
    qCWarning(lcAppHome).noquote() << kLogThreadError << error;
    stopSyncThread();
}

void HomeWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cheap during a drag: the manager returns early while the column count stays the same.
    m_pGridManager->relayout();
}

void HomeWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!s_firstShowDone) {
        // Set before the work, because the login prompt below runs its own event loop, and a show
        // event arriving there would otherwise start everything again.
        s_firstShowDone = true;
        // The cards come before the sign-in check, so they are already built if that check opens a
        // box.
        __initRecenFile();
        sltUpdateAllDataBase();
    }
    // On later shows too, since the width may have changed while the page was hidden.
    m_pGridManager->relayout();
}
