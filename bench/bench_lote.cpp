// The whole batch road against a bare painter: `vorbax-host --todos --pdf` over generated
// companies (SQLite, and PostgreSQL when VX_PG_HOST is set) and the reference renderer
// "floor" (QPainter straight into QPdfWriter) drawing the same number of pages, run one after
// the other, round after round. Prints the ratio of the medians per size, the growth from the
// smallest size to the largest and the peak memory of each process.
//
//   bench_lote                 quick: 100 and 1,000 contracts, 3 rounds
//   bench_lote --completo      1,000 and 10,000 contracts, 5 rounds
//   bench_lote --contratos 1000,10000 --rondas 3 --memoria-50000
//   bench_lote --bin OTRA/bin  the host and generator of another build (before and after)
//
// The databases are generated once into <build>/bench-lote and kept. The floor's source comes
// from VX_FLOOR_DIR (default: ../shared/bench/floor next to the repository) and is built with
// CMake into <build>/bench-lote/floor; without it the comparison is skipped.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves it to the program to declare this variable; runChild copies the inherited
// environment from it.
extern char **environ;

namespace {

// Buffered: Qt::endl pushes the text out at once, while text ended with a plain newline waits for
// the next flush.
QTextStream out(stdout);

// The defaults describe a program that could not be started: exit code -1 and no time or memory.
struct Run
{
    double seconds = 0;
    double cpuSeconds = 0;   // user and system time of the process, all its threads
    double peakMiB = 0;
    int exitCode = -1;
};

struct Settings
{
    QList<int> sizes{100, 1000};
    int rounds = 3;
    bool memory50000 = false;
    QString bin;     // where vorbax-host and vorbax-gendb are
    QString work;    // <build>/bench-lote
};

// The monotonic clock does not jump when the system time is set. Its origin has no meaning, so use
// only the difference between two readings.
double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs a program to its end with extra environment values, its output into a log file;
// the peak memory is the child's own (wait4).
Run runChild(const QStringList &command, const QStringList &extraEnv, const QString &log)
{
    // These vectors own the bytes that argv and envp point into. They must be complete before the
    // pointers are taken and stay unchanged until the child is started.
    std::vector<QByteArray> args, env;
    for (const QString &a : command)
        args.push_back(a.toLocal8Bit());
    for (char **e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // The equals sign is kept in the name, so PATH= matches an extra PATH=/x but not
        // PATHEXT=/x. An inherited entry is left out when an extra one has the same name, so the
        // child does not see two values for it.
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        bool replaced = false;
        for (const QString &x : extraEnv)
            replaced = replaced || x.toLocal8Bit().startsWith(name);
        if (!replaced)
            env.push_back(entry);
    }
    for (const QString &x : extraEnv)
        env.push_back(x.toLocal8Bit());
    std::vector<char *> argv, envp;
    for (auto &a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of both arrays by their closing null pointer.
    argv.push_back(nullptr);
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray logPath = log.toLocal8Bit();
    // Standard output is opened on the log first and standard error is then duplicated from it;
    // the other order would send errors to the old output. The log is truncated, so it holds the
    // last run alone.
    posix_spawn_file_actions_addopen(&files, 1, logPath.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    Run run;
    pid_t pid = 0;
    // The clock runs from before the start until the child is collected, so loading the program
    // and its libraries counts as part of the run.
    const double start = now();
    // posix_spawn does not search PATH, so the first item of the command must be a path to the
    // program. It returns an error number instead of setting errno, and any value but zero leaves
    // the default Run.
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return run;
    }
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage usage{};
    // The usage comes from this one child. getrusage with RUSAGE_CHILDREN would give the largest
    // peak among all children so far, mixing the batch with the floor.
    wait4(pid, &status, 0, &usage);
    run.seconds = now() - start;
    // Linux reports ru_maxrss in KiB, so 153600 becomes 150 MiB.
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    // Can exceed the elapsed seconds when several threads work at once.
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A child ended by a signal gets 128 plus the signal number, as in a shell: signal 9 gives
    // 137. Callers can therefore treat every nonzero code as a failure.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Takes a copy because it sorts. The values 3, 1, 2 give 2, and 4, 1, 3, 2 give 2.5, the mean of
// the middle pair. No values give 0, so a caller that divides must know there are some.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Ends the whole program from any depth. std::exit does not unwind main, so its local objects are
// not destroyed, and files already in the work folder stay there.
[[noreturn]] void fail(const QString &message)
{
    QTextStream(stderr) << "bench_lote: " << message << Qt::endl;
    std::exit(1);
}

// Gives the last five lines of a log for an error message. Trimming first keeps a final newline
// from counting as a line. With 12 lines it starts at index 7; with fewer than five it returns
// them all, and an unreadable log gives an empty text.
QString tail(const QString &log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).trimmed().split(u'\n');
    return lines.mid(qMax(0, int(lines.size()) - 5)).join(u'\n');
}

// The page count of a PDF: pdfinfo when there is one, else the page tree's /Count.
int pageCount(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // The wait also returns false when pdfinfo cannot be started, so a machine without it falls
    // through to reading the file directly.
    if (info.waitForFinished(60000) && info.exitCode() == 0) {
        static const QRegularExpression pages(QStringLiteral(R"(^Pages:\s+(\d+))"),
                                              QRegularExpression::MultilineOption);
        const auto m = pages.match(QString::fromLocal8Bit(info.readAllStandardOutput()));
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = f.readAll();
    // The search between /Pages and /Count stops at a closing angle bracket, which keeps the match
    // from running past the end of the dictionary.
    static const QRegularExpression tree(QStringLiteral(R"(/Type\s*/Pages\b[^>]*?/Count\s+(\d+))"));
    int count = 0;
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
    // decoding.
    auto it = tree.globalMatch(QString::fromLatin1(data));
    // Each node of the page tree carries the count of the pages below it, and the root carries the
    // total, so the largest is wanted: nodes of 40, 40 and 20 under a root of 100 give 100. Zero
    // means no count was found, and main stops on it.
    while (it.hasNext())
        count = qMax(count, it.next().captured(1).toInt());
    return count;
}

// A folder counts only if it holds a CMakeLists.txt. An empty result tells main to measure the
// batch alone.
QString floorSource()
{
    const QString dir = qEnvironmentVariableIsSet("VX_FLOOR_DIR")
                            ? qEnvironmentVariable("VX_FLOOR_DIR")
                            : QStringLiteral(VX_SOURCE_DIR "/../shared/bench/floor");
    return QFileInfo::exists(dir + QStringLiteral("/CMakeLists.txt"))
               ? QFileInfo(dir).absoluteFilePath() : QString();
}

// Builds the floor renderer when its source is newer than the program; empty when it cannot.
QString buildFloor(const Settings &s, const QString &source)
{
    const QString build = s.work + QStringLiteral("/floor");
    const QString program = build + QStringLiteral("/floor");
    // The age test compares the program with main.cpp, so an up-to-date floor is used again
    // without starting CMake.
    const QFileInfo made(program);
    if (made.exists()
        && made.lastModified() >= QFileInfo(source + QStringLiteral("/main.cpp")).lastModified())
        return program;
    const QString log = s.work + QStringLiteral("/floor-build.log");
    const Run configure = runChild({QStringLiteral(VX_CMAKE_COMMAND), QStringLiteral("-S"),
                                    source, QStringLiteral("-B"), build,
                                    QStringLiteral("-DCMAKE_BUILD_TYPE=Release")},
                                   {}, log);
    // Failing here is not fatal, unlike a failed batch run: the empty result makes main go on
    // without the comparison.
    if (configure.exitCode != 0)
        return {};
    const Run compile = runChild({QStringLiteral(VX_CMAKE_COMMAND), QStringLiteral("--build"),
                                  build}, {}, s.work + QStringLiteral("/floor-compile.log"));
    // A compile that reports success must also have left the program where it is expected.
    return compile.exitCode == 0 && QFileInfo::exists(program) ? program : QString();
}

struct Pg
{
    QString host, port, user, database;
    static std::optional<Pg> fromEnvironment()
    {
        // A host that is set but empty counts as no PostgreSQL at all. The other three values have
        // defaults, so the host alone is enough to switch it on.
        if (qEnvironmentVariableIsEmpty("VX_PG_HOST"))
            return std::nullopt;
        Pg pg;
        pg.host = qEnvironmentVariable("VX_PG_HOST");
        pg.port = qEnvironmentVariable("VX_PG_PORT", QStringLiteral("5432"));
        pg.user = qEnvironmentVariable("VX_PG_USER", QStringLiteral("postgres"));
        pg.database = qEnvironmentVariable("VX_PG_DATABASE", QStringLiteral("vorbax"));
        return pg;
    }
};

// One generated company of n contracts, cached until the generator changes.
QString sqliteDatabase(const Settings &s, int contracts)
{
    // The size is part of the name, so each size keeps its own file. A file at least as new as the
    // generator is used as it is; a rebuilt generator makes it again.
    const QString file = s.work + QStringLiteral("/lote-%1.sqlite").arg(contracts);
    const QString gendb = s.bin + QStringLiteral("/vorbax-gendb");
    const QFileInfo cached(file);
    if (cached.exists() && cached.lastModified() >= QFileInfo(gendb).lastModified())
        return file;
    out << "generando " << contracts << " contratos en SQLite..." << Qt::endl;
    const QString log = s.work + QStringLiteral("/gendb.log");
    // The seed and the single company are the same as in pgDatabase, so both engines are measured
    // on data generated with equal settings. runBatch asks for company 1.
    const Run r = runChild({gendb, QStringLiteral("--seed"), QStringLiteral("14"),
                            QStringLiteral("--companies"), QStringLiteral("1"),
                            QStringLiteral("--contracts"), QString::number(contracts),
                            QStringLiteral("--sqlite"), file, QStringLiteral("--replace")},
                           {}, log);
    if (r.exitCode != 0)
        fail(QStringLiteral("no se generó la base de %1 contratos:\n%2").arg(contracts)
                 .arg(tail(log)));
    return file;
}

// Nothing is cached here: all sizes share the one database named in the environment, so each size
// replaces the one before. It must run just before the batches of that size.
void pgDatabase(const Settings &s, const Pg &pg, int contracts)
{
    out << "generando " << contracts << " contratos en PostgreSQL..." << Qt::endl;
    const QString log = s.work + QStringLiteral("/gendb-pg.log");
    const Run r = runChild({s.bin + QStringLiteral("/vorbax-gendb"), QStringLiteral("--seed"),
                            QStringLiteral("14"), QStringLiteral("--companies"),
                            QStringLiteral("1"), QStringLiteral("--contracts"),
                            QString::number(contracts), QStringLiteral("--pg-host"), pg.host,
                            QStringLiteral("--pg-port"), pg.port, QStringLiteral("--pg-user"),
                            pg.user, QStringLiteral("--pg-database"), pg.database,
                            QStringLiteral("--replace")},
                           {}, log);
    if (r.exitCode != 0)
        fail(QStringLiteral("no se generó la base de PostgreSQL:\n%1").arg(tail(log)));
}

QStringList displayEnv(const Settings &s)
{
    // Qt's offscreen platform needs no display. The runtime folder is limited to its owner because
    // XDG_RUNTIME_DIR is required to have such permissions.
    const QString runtime = s.work + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner);
    return {QStringLiteral("QT_QPA_PLATFORM=offscreen"),
            QStringLiteral("XDG_RUNTIME_DIR=") + runtime};
}

// One batch run; a failed run ends the program with the host's own words.
Run runBatch(const Settings &s, const QStringList &session, const QString &pdf)
{
    // The session carries only the connection options. Company, date and selection are fixed here,
    // so the SQLite and PostgreSQL runs ask for the same work. The log and, through the caller's
    // path, the PDF are reused by every run.
    const QString log = s.work + QStringLiteral("/lote.log");
    QStringList command{s.bin + QStringLiteral("/vorbax-host")};
    command << session << QStringLiteral("--empresa") << QStringLiteral("1")
            << QStringLiteral("--fecha") << QStringLiteral("26/12/2026")
            << QStringLiteral("--todos") << QStringLiteral("--pdf") << pdf;
    const Run r = runChild(command, displayEnv(s), log);
    if (r.exitCode != 0)
        fail(QStringLiteral("la corrida sin ventana terminó con %1:\n%2").arg(r.exitCode)
                 .arg(tail(log)));
    return r;
}

// The page count must come from a batch PDF of the same size; otherwise the ratio would compare
// different amounts of drawing.
Run runFloor(const Settings &s, const QString &floor, int pages)
{
    const QString log = s.work + QStringLiteral("/floor.log");
    const Run r = runChild({floor, QString::number(pages), s.work + QStringLiteral("/floor.pdf")},
                           displayEnv(s), log);
    if (r.exitCode != 0)
        fail(QStringLiteral("floor terminó con %1:\n%2").arg(r.exitCode).arg(tail(log)));
    return r;
}

// The vectors hold one value per measured round, without the warm-up run. The floor vectors stay
// empty when there is no floor, and the pg ones when there is no PostgreSQL.
struct Measured
{
    int contracts = 0;
    int pages = 0;
    double pdfMiB = 0;
    std::vector<double> batch, batchCpu, batchMiB, floor, floorCpu, floorMiB, pg, pgMiB;
};

QString fixed(double v, int decimals = 2) { return QString::number(v, 'f', decimals); }

// Times are shown as medians, so that one slow round does not move them, while memory is the worst
// peak of all rounds. withFloor must be true only if floor rounds were recorded, as the ratios
// divide by their medians.
void printSize(const Measured &m, bool withFloor)
{
    out << "\n" << m.contracts << " contratos, " << m.pages << " páginas, PDF "
        << fixed(m.pdfMiB, 1) << " MiB\n";
    out << "  lote SQLite    mediana " << fixed(median(m.batch)) << " s   CPU "
        << fixed(median(m.batchCpu)) << " s   pico " << fixed(maxOf(m.batchMiB), 0)
        << " MiB\n";
    if (!m.pg.empty())
        out << "  lote PostgreSQL mediana " << fixed(median(m.pg)) << " s   pico "
            << fixed(maxOf(m.pgMiB), 0) << " MiB\n";
    if (withFloor) {
        out << "  floor          mediana " << fixed(median(m.floor)) << " s   CPU "
            << fixed(median(m.floorCpu)) << " s   pico " << fixed(maxOf(m.floorMiB), 0)
            << " MiB\n";
        // A batch median of 2.60 s over a floor median of 2.00 s prints 1.30, just at the goal.
        // The CPU ratio is shown beside it because work moved to another thread shortens the
        // elapsed time but not the CPU time.
        out << "  razón lote/floor (SQLite): " << fixed(median(m.batch) / median(m.floor))
            << "   (meta: 1.30 o menos); en CPU "
            << fixed(median(m.batchCpu) / median(m.floorCpu))
            << " (el lote pinta el PDF en un hilo propio)\n";
        if (!m.pg.empty())
            out << "  razón lote/floor (PostgreSQL): " << fixed(median(m.pg) / median(m.floor))
                << "\n";
    }
    out.flush();
}

// Options are applied from left to right and the later one wins: --completo --rondas 2 runs 2
// rounds, while --rondas 2 --completo runs 5.
Settings parse(const QStringList &args)
{
    Settings s;
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Captures the index by reference and moves it on, so the loop does not read the value as
        // an option. With --rondas 3 at index 1 it returns item 2, and the loop goes on at 3. Call
        // it once per option.
        auto value = [&] {
            if (i + 1 >= args.size())
                fail(QStringLiteral("falta el valor de %1").arg(a));
            return args.at(++i);
        };
        if (a == QLatin1String("--completo")) {
            s.sizes = {1000, 10000};
            s.rounds = 5;
        } else if (a == QLatin1String("--rondas")) {
            bool ok = false;
            s.rounds = value().toInt(&ok);
            if (!ok || s.rounds < 1 || s.rounds > 50)
                fail(QStringLiteral("--rondas espera un número de 1 a 50"));
        } else if (a == QLatin1String("--contratos")) {
            // The default sizes are dropped, not added to. Spaces around a number are accepted,
            // but an empty item, as in 1000,,2000, does not convert and ends the program.
            s.sizes.clear();
            for (const QString &n : value().split(u',')) {
                bool ok = false;
                const int v = n.trimmed().toInt(&ok);
                if (!ok || v < 1 || v > 100000)
                    fail(QStringLiteral("--contratos espera números de 1 a 100000 separados "
                                        "por comas"));
                s.sizes << v;
            }
        } else if (a == QLatin1String("--bin")) {
            s.bin = QFileInfo(value()).absoluteFilePath();
        } else if (a == QLatin1String("--memoria-50000")) {
            s.memory50000 = true;
        } else if (a.startsWith(QLatin1String("--benchmark_"))) {
            // run-benchmarks.sh hands every program the same options.
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << "bench_lote [--completo] [--contratos N,M] [--rondas N] [--memoria-50000] "
                   "[--bin CARPETA]\n";
            std::exit(0);
        } else {
            fail(QStringLiteral("opción desconocida: %1").arg(a));
        }
    }
    // main takes the first and last results as the smallest and largest size, so the growth
    // figures depend on this order.
    std::sort(s.sizes.begin(), s.sizes.end());
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings s = parse(app.arguments());
    const QString own = QCoreApplication::applicationDirPath();
    if (s.bin.isEmpty())
        s.bin = own;
    // The work folder hangs from this program's own folder and not from --bin, so runs against
    // another build share the databases and the floor.
    s.work = QDir(own + QStringLiteral("/..")).absoluteFilePath(QStringLiteral("bench-lote"));
    QDir().mkpath(s.work);
    // Checked before anything is generated or built, so a wrong --bin stops at once.
    for (const char *p : {"/vorbax-host", "/vorbax-gendb"})
        if (!QFileInfo(s.bin + QLatin1String(p)).isExecutable())
            fail(QStringLiteral("no se encuentra %1%2").arg(s.bin, QLatin1String(p)));

    // From here on, an empty path means there is no floor, and every later step tests it before
    // running or printing the comparison.
    QString floor;
    const QString source = floorSource();
    if (source.isEmpty()) {
        out << "bench_lote: no se encuentra el renderizador de referencia (VX_FLOOR_DIR o "
               "../shared/bench/floor); solo se mide el lote.\n";
    } else {
        floor = buildFloor(s, source);
        if (floor.isEmpty())
            out << "bench_lote: el renderizador de referencia de " << source
                << " no compiló (vea " << s.work << "/floor-build.log); solo se mide el "
                << "lote.\n";
    }
    const std::optional<Pg> pg = Pg::fromEnvironment();
    out << "rondas: " << s.rounds << (pg ? ", con PostgreSQL" : ", sin PostgreSQL")
        << Qt::endl;

    const QString pdf = s.work + QStringLiteral("/lote.pdf");
    std::vector<Measured> all;
    for (int contracts : s.sizes) {
        Measured m;
        m.contracts = contracts;
        // The database is generated here if needed, before any timed run of this size.
        const QStringList sqlite{QStringLiteral("--protocolo"), QStringLiteral("SQLITE"),
                                 QStringLiteral("--alias"), sqliteDatabase(s, contracts)};
        // A first run warms the caches and gives the page count for the floor.
        runBatch(s, sqlite, pdf);
        m.pages = pageCount(pdf);
        m.pdfMiB = double(QFileInfo(pdf).size()) / (1024.0 * 1024.0);
        // Without a page count the floor could not be given equal work, so the program stops here.
        if (m.pages <= 0)
            fail(QStringLiteral("no se pudo leer el número de páginas de %1").arg(pdf));
        for (int round = 0; round < s.rounds; ++round) {
            // Alternate which goes first, so that a drift of the machine hits both alike.
            const bool floorFirst = round % 2 == 1 && !floor.isEmpty();
            if (floorFirst) {
                const Run f = runFloor(s, floor, m.pages);
                m.floor.push_back(f.seconds);
                m.floorCpu.push_back(f.cpuSeconds);
                m.floorMiB.push_back(f.peakMiB);
            }
            const Run b = runBatch(s, sqlite, pdf);
            m.batch.push_back(b.seconds);
            m.batchCpu.push_back(b.cpuSeconds);
            m.batchMiB.push_back(b.peakMiB);
            // Runs the floor only if it has not already run in this round, so batch and floor end
            // with the same number of values.
            if (!floorFirst && !floor.isEmpty()) {
                const Run f = runFloor(s, floor, m.pages);
                m.floor.push_back(f.seconds);
                m.floorCpu.push_back(f.cpuSeconds);
                m.floorMiB.push_back(f.peakMiB);
            }
            // Reading the last floor value is valid because the condition has first made sure that
            // a floor ran in this round.
            out << "  " << contracts << " ronda " << round + 1 << ": lote "
                << fixed(b.seconds) << " s" << (floor.isEmpty() ? QString()
                    : QStringLiteral(", floor %1 s").arg(fixed(m.floor.back())))
                << Qt::endl;
        }
        // PostgreSQL is measured after the SQLite rounds and has no floor runs of its own; its
        // ratio uses the floor medians gathered above.
        if (pg) {
            pgDatabase(s, *pg, contracts);
            const QStringList session{QStringLiteral("--protocolo"), QStringLiteral("PGSQL"),
                                      QStringLiteral("--servidor"), pg->host + u':' + pg->port,
                                      QStringLiteral("--alias"), pg->database,
                                      QStringLiteral("--usuario"), pg->user};
            // This warm-up run is not recorded, just as with SQLite.
            runBatch(s, session, pdf);
            for (int round = 0; round < s.rounds; ++round) {
                const Run b = runBatch(s, session, pdf);
                m.pg.push_back(b.seconds);
                m.pgMiB.push_back(b.peakMiB);
            }
        }
        printSize(m, !floor.isEmpty());
        all.push_back(m);
    }

    // Growth needs two sizes. A median going from 2 s at 1,000 contracts to 20 s at 10,000 prints
    // 10.00x, which is straight proportional growth.
    if (all.size() >= 2) {
        const Measured &a = all.front(), &b = all.back();
        out << "\ncrecimiento de " << a.contracts << " a " << b.contracts << " contratos: lote "
            << fixed(median(b.batch) / median(a.batch)) << "x";
        if (!floor.isEmpty())
            out << ", floor " << fixed(median(b.floor) / median(a.floor)) << "x";
        // PostgreSQL is on or off for the whole program, so values at the smallest size mean there
        // are values at the largest too.
        if (!a.pg.empty())
            out << ", lote PostgreSQL " << fixed(median(b.pg) / median(a.pg)) << "x";
        out << "   (meta de 1,000 a 10,000: 10.5x o menos)\n";
    }
    // A single run without warm-up, made for its peak memory; its time is not a median like the
    // others.
    if (s.memory50000) {
        const QStringList sqlite{QStringLiteral("--protocolo"), QStringLiteral("SQLITE"),
                                 QStringLiteral("--alias"), sqliteDatabase(s, 50000)};
        const Run big = runBatch(s, sqlite, pdf);
        out << "\n50000 contratos: lote " << fixed(big.seconds) << " s, " << pageCount(pdf)
            << " páginas, pico " << fixed(big.peakMiB, 0) << " MiB";
        // The comparison with 10,000 contracts appears only if that size was among those measured;
        // otherwise the peak is printed alone.
        for (const Measured &m : all)
            if (m.contracts == 10000)
                out << " (" << fixed(big.peakMiB / maxOf(m.batchMiB)) << "x el pico de 10000;"
                    << " meta: 1.20x o menos)";
        out << "\n";
    }
    // The goals are printed for the reader and not enforced: the exit code is 0 whatever the
    // ratios and peaks turn out to be.
    out << "\nmetas: pico del lote a 10000 contratos bajo 150 MiB\n";
    return 0;
}
