// Start-up of the program.
#include "core/helpers/dev_log.h"
#include "data/sqlite/database_provider.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTask>

namespace {

QCoro::Task<> openDatabase(QPointer<QLabel> status)
{
    QString text;
    try {
        auto db = co_await DatabaseProvider::dbProvider().database();
        text = QObject::tr("Database: %1").arg(db->path());
    } catch (const std::exception& e) {
        devLog(QStringLiteral("Main"), QString::fromUtf8(e.what()));
        text = QObject::tr("The database could not be opened: %1").arg(QString::fromUtf8(e.what()));
    }
    if (status)
        status->setText(text);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));

    QMainWindow window;
    auto* page = new QWidget(&window);
    auto* layout = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("Tarvik"), page);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    auto* status = new QLabel(page);
    status->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(status);
    layout->addStretch();
    window.setCentralWidget(page);
    window.resize(1024, 720);
    window.show();

    openDatabase(status);

    // For smoke runs: quit on its own after the given number of milliseconds.
    if (qEnvironmentVariableIsSet("TARVIK_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("TARVIK_QUIT_AFTER_MS"), &app, &QApplication::quit);
    return app.exec();
}
