// The yardstick of the start-up bench: the least a Qt widget program does before its first
// window, a main window of the program's first size, shown at once. Built twice: plain, and
// with Qt WebEngine linked in (what a program pays for the engine it only links).
#include <QApplication>
#include <QMainWindow>

#ifdef WITH_WEB_ENGINE
#include <QWebEngineProfile>
#endif

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
#ifdef WITH_WEB_ENGINE
    // Keeps the library on the link line; no profile is made before the window shows.
    volatile auto keep = &QWebEngineProfile::defaultProfile;
    (void)keep;
#endif
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bench"));
    window.resize(850, 850);
    window.show();
    return app.exec();
}
