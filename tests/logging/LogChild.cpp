// Child process of the log sink tests: installs the sink, then writes from
// several threads at once through Qt messages and std::cout.
// Usage: fenrik_log_child <threads> <lines per thread>

#include <logging/LogSink.h>

#include <QCoreApplication>
#include <QDebug>

#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program's own name, so <AppData> is the same folder as in the program.
    QCoreApplication::setApplicationName(QStringLiteral("FenrikStudio"));
    if (argc != 3)
        return 2;
    const int threads = std::atoi(argv[1]);
    const int lines = std::atoi(argv[2]);
    installLogSink();

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, lines] {
            for (int i = 0; i < lines; ++i) {
                qInfo("qt %d %d payload-payload-payload", t, i);
                // Several insertions per line: the line may only be cut at its end.
                std::cout << "cout " << t << ' ' << i << " payload" << '-' << "payload"
                          << std::endl;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    std::cout << "tail without line end";
    return 0;
}
