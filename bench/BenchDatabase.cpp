#include "bench/BenchDatabase.h"
#include "suite/demo/DemoData.h"
#include "suite/demo/SqliteSink.h"

#include <QTemporaryDir>
#include <map>
#include <memory>

namespace bench {

QString generatedDatabase(int employees, int rows)
{
    static QTemporaryDir folder;
    static std::map<std::pair<int, int>, QString> made;
    const auto key = std::make_pair(employees, rows);
    if (auto found = made.find(key); found != made.end())
        return found->second;
    const QString path = folder.filePath(QStringLiteral("bench-%1-%2.db").arg(employees).arg(rows));
    {
        demo::SqliteSink sink(path);
        demo::createGeneratedDatabase(sink, QStringLiteral("bench"), employees, rows);
        sink.close();
    }
    made[key] = path;
    return path;
}

std::unique_ptr<server::AppServer> connectTo(const QString &path)
{
    server::ConnectionParams connection;
    connection.protocol = QStringLiteral("sqlite");
    connection.alias = path;
    return server::connectServer(connection);
}

} // namespace bench
