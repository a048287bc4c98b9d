/*
 * Runs the built program on a private virtual X screen with its own session bus, keyring and
 * backend, presses keys through xdotool and reads the controls through a Python probe over AT-SPI.
 * start() brings the parts up in a fixed order, because later ones need the display, bus address
 * and service URLs that earlier ones give. Questions pass through probe() as one line out and one
 * line of JSON back; moveFocus() joins such readings to key presses, and the Tab walks and
 * signIn() build on it. A shell process, the sweeper, leads the process group of the drive and
 * clears it when stop() closes its input or the test dies.
 */
#include "a11y/real_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

#include <sys/types.h>
#include <unistd.h>

namespace velto::test {

namespace {

// The same interpreter is asked for pyatspi and later runs the probe, so the answer of
// pyatspiInstalled() holds for the probe too.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Read from the environment at run time, while the source folder of the probe script is fixed by a
// macro when the tests are built.
QString buildDirectory() { return qEnvironmentVariable("VELTO_BUILD_DIR"); }

QString probeScript() {
  return QDir(QStringLiteral(VELTO_TEST_SOURCE_DIR)).filePath(QStringLiteral("tests/a11y/atspi_probe.py"));
}

// The import is tried once per test process and the answer kept, since starting Python takes time.
// A missing module makes Python exit with a code other than 0; a crash or more than 20 seconds
// also counts as not installed.
bool pyatspiInstalled() {
  static const bool installed = [] {
    if (!QFileInfo::exists(kPython)) {
      return false;
    }
    QProcess check;
    check.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    return check.waitForFinished(20000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
  }();
  return installed;
}

// Reads process ids, one a line ("-" forgets those read before), until its input closes; then
// kills them and its own process group, itself last.
const char* const kSweepScript =
    "pids=''; while read -r line; do if [ \"$line\" = - ]; then pids=''; else pids=\"$pids $line\"; fi; done; "
    "for pid in $pids; do kill -KILL \"$pid\" 2>/dev/null; done; kill -KILL 0";

// Asks politely first, so the process can clean up, and kills it only after 5 seconds; a stubborn
// one can thus hold the caller for about 10. The pointer is empty afterwards, so a second call
// does nothing.
void stopProcess(std::unique_ptr<QProcess>& process) {
  if (!process) {
    return;
  }
  if (process->state() != QProcess::NotRunning) {
    process->terminate();
    if (!process->waitForFinished(5000)) {
      process->kill();
      process->waitForFinished(5000);
    }
  }
  process.reset();
}

}  // namespace

RealWindow::RealWindow() = default;

// start() returns on failure without ending what it had already started; those processes end here
// unless stop() was called before.
RealWindow::~RealWindow() { stop(); }

// Each check runs only while nothing was found missing, so the caller gets the first reason alone,
// or an empty text when the drive can run.
bool RealWindow::available(QString* why) {
  QString missing;
  for (const char* tool : {"Xvfb", "xdotool", "dbus-daemon", "gnome-keyring-daemon"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      missing = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
      break;
    }
  }
  if (missing.isEmpty() && !pyatspiInstalled()) {
    missing = QStringLiteral("python3-pyatspi is not installed");
  }
  if (missing.isEmpty()) {
    // The returned value is dropped on purpose of the text: a reason written to missing is what
    // makes the drive unavailable.
    BackendLauncher::available(&missing);
  }
  if (missing.isEmpty() && (!QFileInfo::exists(buildDirectory() + QStringLiteral("/velto_business")) ||
                            !QFileInfo::exists(buildDirectory() + QStringLiteral("/data/app.so")))) {
    missing = QStringLiteral("the program is not built in VELTO_BUILD_DIR (%1)").arg(buildDirectory());
  }
  if (why) {
    *why = missing;
  }
  return missing.isEmpty();
}

// Stores the reason and gives false, so a failing step can set the error and leave in one
// statement.
bool RealWindow::fail(const QString& why) {
  m_error = why;
  return false;
}

// The result depends on when it is called: the display and the bus address are members that
// start() fills in along the way, so a copy taken earlier lacks them. The home and XDG folders lie
// in the temporary folder, which keeps the settings and keyring of the user running the tests out
// of the drive.
QProcessEnvironment RealWindow::environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), m_display);
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
  env.insert(QStringLiteral("HOME"), m_home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
  // With this variable left in, a toolkit could open its window on the real Wayland desktop
  // instead of the virtual screen.
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  return env;
}

// The modifier runs in the child between fork and exec, so the process is in the sweeper's group
// before its program begins, and what it starts later inherits the group. m_group must be set
// first, which is why start() makes the sweeper before everything else.
std::unique_ptr<QProcess> RealWindow::driveProcess() const {
  auto process = std::make_unique<QProcess>();
  const pid_t group = static_cast<pid_t>(m_group);
  process->setChildProcessModifier([group] { ::setpgid(0, group); });
  return process;
}

// Lists only processes that are running now. The sweeper and the short-lived xdotool calls are not
// among them.
QList<qint64> RealWindow::processIds() const {
  QList<qint64> ids;
  for (const QProcess* process : {m_xserver.get(), m_bus.get(), m_keyring.get(), m_program.get(), m_probe.get()}) {
    if (process && process->state() != QProcess::NotRunning) {
      ids << process->processId();
    }
  }
  if (const qint64 node = m_backend.processId(); node > 0) {
    ids << node;
  }
  return ids;
}

bool RealWindow::start(QSize screen) {
  if (!m_home.isValid()) {
    return fail(QStringLiteral("no temporary folder"));
  }
  m_sweeper = std::make_unique<QProcess>();
  // Makes the shell the leader of a new group whose id equals its own process id, which is why
  // m_group is taken from processId(). It also keeps the test out of that group, so the script's
  // final kill does not hit the test itself.
  m_sweeper->setChildProcessModifier([] { ::setpgid(0, 0); });
  m_sweeper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  m_sweeper->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(kSweepScript)});
  if (!m_sweeper->waitForStarted(5000)) {
    return fail(QStringLiteral("the drive's process group could not be made"));
  }
  m_group = m_sweeper->processId();
  for (const char* folder : {"config", "data", "cache", "run"}) {
    QDir(m_home.path()).mkpath(QString::fromLatin1(folder));
  }
  // The XDG rules ask for a runtime folder that only its owner can enter, and programs may refuse
  // or complain about a wider one.
  QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // A virtual screen without a window manager, on a display the X server finds free itself: it takes
  // the first number whose sockets no other server holds and says which once it takes connections.
  // A number chosen here could be taken by another server started at the same moment (the drive of
  // another share beside this one) before this one's server took it; that server's socket was then
  // taken for this one's, and both programs shared one screen and its one keyboard focus.
  m_xserver = driveProcess();
  // With -displayfd 1 the server writes its number to standard output: a line "7" becomes the
  // display ":7" below. -noreset keeps the server from resetting itself when its last client
  // leaves.
  m_xserver->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
  // The wait also ends when the server exits, so a failed start is reported at once and not after
  // 30 seconds; the last canReadLine() tells the two cases apart. Waiting for a whole line
  // matters: the "1" of "12" alone would name another display.
  if (!m_xserver->waitForStarted(5000) ||
      !waitFor([this] { return m_xserver->canReadLine() || m_xserver->state() == QProcess::NotRunning; },
               std::chrono::seconds(30)) ||
      !m_xserver->canReadLine()) {
    return fail(QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_xserver->readAllStandardError()));
  }
  // The flag is needed because toInt() gives 0 for unreadable text, and 0 is also a valid display
  // number.
  bool number = false;
  const int display = QString::fromLatin1(m_xserver->readLine()).trimmed().toInt(&number);
  if (!number) {
    return fail(QStringLiteral("Xvfb named no display"));
  }
  m_display = QStringLiteral(":%1").arg(display);

  // A private session bus (the accessibility bus is started on it when first asked for).
  m_bus = driveProcess();
  QProcessEnvironment busEnv = environment();
  // The address is what this daemon is about to tell, so the variable that environment() set is
  // taken out again.
  busEnv.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  m_bus->setProcessEnvironment(busEnv);
  // --nofork keeps the daemon as the direct child, so stopProcess() can end it and its state can
  // be watched; the address arrives as one line on standard output.
  m_bus->start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!m_bus->waitForStarted(5000) ||
      !waitFor([&] { return m_bus->canReadLine() || m_bus->state() == QProcess::NotRunning; },
               std::chrono::seconds(10)) ||
      !m_bus->canReadLine()) {
    return fail(QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_bus->readAllStandardError()));
  }
  m_busAddress = QString::fromLocal8Bit(m_bus->readLine()).trimmed();

  // A keyring of its own, unlocked with a password made for this drive.
  m_keyring = driveProcess();
  m_keyring->setProcessEnvironment(environment());
  m_keyring->start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                            QStringLiteral("--components=secrets")});
  if (!m_keyring->waitForStarted(5000)) {
    return fail(QStringLiteral("gnome-keyring-daemon did not start"));
  }
  m_keyring->write(QByteArray::number(QRandomGenerator::global()->generate64(), 36));
  // The daemon reads the password up to the end of its input, so it goes on only once the channel
  // is closed. No newline is written, as it would count as part of the password.
  m_keyring->closeWriteChannel();

  if (!m_backend.start()) {
    return fail(QStringLiteral("the stand-in did not start: ") + m_backend.errorString());
  }
  // The backend is started by its launcher and not by driveProcess(), so its id is handed to the
  // sweeper, which can then kill it if the test dies before stop().
  m_sweeper->write(QByteArray::number(m_backend.processId()) + '\n');

  // Taken anew, now that the display and the bus address are both known.
  QProcessEnvironment env = environment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // Makes Qt offer its accessibility tree even though no screen reader has announced itself on the
  // private bus.
  env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  // These URLs come from the running backend, so this block has to stay after its start.
  env.insert(QStringLiteral("VELTO_API_URL"), m_backend.mainUrl());
  env.insert(QStringLiteral("VELTO_BILLING_URL"), m_backend.billingUrl());
  env.insert(QStringLiteral("VELTO_WS_URL"), m_backend.wsUrl());
  env.insert(QStringLiteral("VELTO_REMOTE_CONFIG_URL"), m_backend.configUrl());
  env.insert(QStringLiteral("VELTO_TELEMETRY_URL"), m_backend.tracesUrl());
  env.insert(QStringLiteral("VELTO_CLOUD_PROJECT_ID"), QStringLiteral("velto-stand-in"));
  env.insert(QStringLiteral("VELTO_CLOUD_APP_ID"), QStringLiteral("velto-stand-in"));
  env.insert(QStringLiteral("VELTO_CLOUD_API_KEY"), QStringLiteral("stand-in"));
  m_program = driveProcess();
  m_program->setProcessEnvironment(env);
  m_program->setProcessChannelMode(QProcess::MergedChannels);
  // Collects the output whenever events are processed, so the text is there for error messages.
  // The connection ends with the process object, which this object owns.
  QObject::connect(m_program.get(), &QProcess::readyRead, [this] { m_programOutput += m_program->readAll(); });
  m_program->start(buildDirectory() + QStringLiteral("/velto_business"), {});
  if (!m_program->waitForStarted(10000)) {
    return fail(QStringLiteral("the program did not start"));
  }

  m_probe = driveProcess();
  m_probe->setProcessEnvironment(environment());
  m_probe->start(kPython, {probeScript(), QStringLiteral("velto")});
  if (!m_probe->waitForStarted(10000)) {
    return fail(QStringLiteral("the accessibility probe did not start"));
  }
  // The window is on show and read: its controls are in the tree.
  if (!waitFor([this] {
        // Ends the wait early when the program has exited; the check after the wait turns that
        // into an error with the program's output.
        if (m_program->state() == QProcess::NotRunning) {
          return true;
        }
        return !controls().isEmpty();
      })) {
    // m_error still holds the last complaint of the probe here; the message is put together before
    // fail() overwrites it.
    return fail(QStringLiteral("the program's window never showed controls over AT-SPI: ") + m_error +
                QStringLiteral("\n") + programOutput());
  }
  if (m_program->state() == QProcess::NotRunning) {
    return fail(QStringLiteral("the program ended: ") + programOutput());
  }
  return true;
}

// Goes roughly backwards through start(): the probe and the program end while the backend, bus and
// X server they use are still there, so the program can close in the normal way.
void RealWindow::stop() {
  stopProcess(m_probe);
  stopProcess(m_program);
  m_backend.stop();
  stopProcess(m_keyring);
  stopProcess(m_bus);
  stopProcess(m_xserver);
  // What the bus started for the drive (the accessibility bus and its registry) goes with the group.
  if (m_sweeper) {
    // The backend has been stopped by now and its process id may belong to a stranger, so the
    // sweeper is told to forget it. Closing the channel then ends its read loop, and it kills the
    // group with itself last.
    m_sweeper->write("-\n");
    m_sweeper->closeWriteChannel();
    if (!m_sweeper->waitForFinished(5000)) {
      m_sweeper->kill();
      m_sweeper->waitForFinished(5000);
    }
    m_sweeper.reset();
  }
}

// Fetches what has not been collected yet and returns the last 4000 bytes, where the reason for an
// exit usually stands. After stop() the text gathered earlier is still returned.
QString RealWindow::programOutput() {
  if (m_program) {
    m_programOutput += m_program->readAll();
  }
  return QString::fromLocal8Bit(m_programOutput.right(4000));
}

// Takes one xdotool key expression, such as "shift+Tab". It returns once xdotool is done, which
// says nothing about whether the program has handled the key.
void RealWindow::sendKeys(const QString& keys) {
  QProcess xdotool;
  xdotool.setProcessEnvironment(environment());
  xdotool.start(QStringLiteral("xdotool"),
                {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), keys});
  xdotool.waitForFinished(10000);
}

// The predicate that stays false turns waitFor() into a pause that, unlike a plain sleep, keeps
// the event loop running and the program's output flowing.
void RealWindow::key(const QString& keys) {
  sendKeys(keys);
  // The program handles the key on its own time: give it a moment before it is read again.
  waitFor([] { return false; }, std::chrono::milliseconds(150));
}

namespace {

// Which objects a reading of the focus found (the same object keeps its path while it lives).
QStringList focusPaths(const QJsonArray& focused) {
  QStringList paths;
  for (const QJsonValue& node : focused) {
    paths << node.toObject().value(QStringLiteral("path")).toString();
  }
  return paths;
}

}  // namespace

// A caller that holds the latest reading passes it as from and saves a question to the probe;
// otherwise the focus is read before the key goes out, as there would be nothing to compare with
// later. A key that moves nothing costs the whole limit and gives back the unchanged reading,
// without an error.
QJsonArray RealWindow::moveFocus(const QString& keys, std::optional<QJsonArray> from, std::chrono::milliseconds limit) {
  const QStringList before = focusPaths(from ? *from : focused());
  sendKeys(keys);
  // The key reaches the program's event loop on the program's own time, and a busy machine can
  // keep it there longer than any fixed pause: the focus is read until the key has moved it. A
  // reading takes several trips to the program, and a move between two of them shows neither
  // object focused, or both: such a reading is taken again (what stays so is given at the limit).
  QJsonArray now;
  waitFor(
      [&] {
        now = focused();
        return focusPaths(now) != before && !nameOf(now).startsWith(QLatin1Char('<'));
      },
      limit);
  return now;
}

// The text goes to whatever holds the focus. At 30 ms a character, 100 characters take about 3
// seconds, so the limit here is longer than for single keys.
void RealWindow::type(const QString& text) {
  QProcess xdotool;
  xdotool.setProcessEnvironment(environment());
  xdotool.start(QStringLiteral("xdotool"),
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
  xdotool.waitForFinished(30000);
  waitFor([] { return false; }, std::chrono::milliseconds(150));
}

// The point is in pixels of the virtual screen. --sync holds the clicks back until the pointer has
// arrived, and 120 ms between them is well within Qt's usual double-click interval of 400 ms.
void RealWindow::doubleClick(QPoint at) {
  QProcess xdotool;
  xdotool.setProcessEnvironment(environment());
  xdotool.start(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                 QString::number(at.y()), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                 QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")});
  xdotool.waitForFinished(10000);
  waitFor([] { return false; }, std::chrono::milliseconds(150));
}

// Finds the window by its exact title, so another title means no window to resize. No window
// manager places it, so xdotool does; at 0,0 its window coordinates equal screen coordinates. The
// pause gives the program time to lay itself out.
bool RealWindow::resizeWindow(QSize size) {
  QProcess xdotool;
  xdotool.setProcessEnvironment(environment());
  xdotool.start(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^velto$"), QStringLiteral("windowmove"), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("windowsize"), QString::number(size.width()), QString::number(size.height())});
  const bool done = xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
  waitFor([] { return false; }, std::chrono::milliseconds(500));
  return done;
}

// Takes the root window, which is the whole virtual screen. A missing import tool gives false as
// well, since a process that never started cannot be waited for.
bool RealWindow::savePicture(const QString& path) {
  QProcess grab;
  grab.setProcessEnvironment(environment());
  grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
  return grab.waitForFinished(20000) && grab.exitCode() == 0;
}

// One command is one line, so it must not contain a line break. Failure gives a null value, which
// callers turn into an empty array or false; they cannot tell it from "nothing found" except
// through m_error, which a later success does not clear.
QJsonValue RealWindow::probe(const QString& command) {
  if (!m_probe || m_probe->state() != QProcess::Running) {
    m_error = QStringLiteral("the probe is not running: ") + QString::fromLocal8Bit(m_probe->readAllStandardError());
    return QJsonValue();
  }
  m_probe->write(command.toUtf8() + '\n');
  QElapsedTimer timer;
  timer.start();
  while (!m_probe->canReadLine()) {
    // A wait that ends without data may just be a quiet second, so the loop goes on; it gives up
    // only when 60 seconds are over or the probe has stopped running.
    if (timer.elapsed() > 60000 || !m_probe->waitForReadyRead(1000)) {
      if (timer.elapsed() > 60000 || m_probe->state() != QProcess::Running) {
        m_error =
            QStringLiteral("no answer to %1: %2").arg(command, QString::fromLocal8Bit(m_probe->readAllStandardError()));
        return QJsonValue();
      }
    }
  }
  // A line that is not a JSON object parses to an empty one, has no "ok" and is treated like a
  // refused command.
  const QJsonObject reply = QJsonDocument::fromJson(m_probe->readLine()).object();
  if (!reply.value(QStringLiteral("ok")).toBool()) {
    m_error = reply.value(QStringLiteral("error")).toString();
    return QJsonValue();
  }
  return reply.value(QStringLiteral("value"));
}

QJsonArray RealWindow::focused() { return probe(QStringLiteral("focused")).toArray(); }

QString RealWindow::focusedName() { return nameOf(focused()); }

// Turns a reading into one comparable text: the name of a single object, or a text starting with
// "<" when the focus is absent or unclear.
QString RealWindow::nameOf(const QJsonArray& all) {
  if (all.size() == 1) {
    return all.first().toObject().value(QStringLiteral("name")).toString();
  }
  // A list and its current item both say so (a tab bar and its current tab): the item is read.
  if (all.size() == 2) {
    const QJsonArray outer = all.at(0).toObject().value(QStringLiteral("box")).toArray();
    const QJsonArray inner = all.at(1).toObject().value(QStringLiteral("box")).toArray();
    // A box is x, y, width, height. A list at 0,0,400,40 contains an item at 100,0,100,40, so the
    // item's name is given; an item at 350,0,100,40 reaches past the right edge, and the answer is
    // "<2 objects: ...>".
    const QRect outerBox(outer.at(0).toInt(), outer.at(1).toInt(), outer.at(2).toInt(), outer.at(3).toInt());
    const QRect innerBox(inner.at(0).toInt(), inner.at(1).toInt(), inner.at(2).toInt(), inner.at(3).toInt());
    const QString outerRole = all.at(0).toObject().value(QStringLiteral("role")).toString();
    if (outerRole.endsWith(QStringLiteral("list")) && outerBox.contains(innerBox)) {
      return all.at(1).toObject().value(QStringLiteral("name")).toString();
    }
  }
  if (all.isEmpty()) {
    return QStringLiteral("<none>");
  }
  QStringList names;
  for (const QJsonValue& node : all) {
    names << node.toObject().value(QStringLiteral("name")).toString();
  }
  return QStringLiteral("<%1 objects: %2>").arg(all.size()).arg(names.join(QStringLiteral(" | ")));
}

QJsonObject RealWindow::focusedObject() { return objectOf(focused()); }

// Picks the object as nameOf() picks the name, but goes by the role of the first object alone and
// does not compare boxes. An unclear reading gives an empty object.
QJsonObject RealWindow::objectOf(const QJsonArray& all) {
  if (all.size() == 1) {
    return all.first().toObject();
  }
  if (all.size() == 2 &&
      all.at(0).toObject().value(QStringLiteral("role")).toString().endsWith(QStringLiteral("list"))) {
    return all.at(1).toObject();
  }
  return {};
}

// The object already focused is tried first, so limit key presses allow limit + 1 tries: with 3,
// four objects are looked at. Passing other keys, such as "shift+Tab", walks the other way.
bool RealWindow::tabToMatching(const std::function<bool(const QJsonObject&)>& wanted, QStringList* passed, int limit,
                               const QString& keys) {
  QJsonArray reading = focused();
  for (int i = 0; i <= limit; ++i) {
    const QJsonObject now = objectOf(reading);
    if (passed) {
      *passed << now.value(QStringLiteral("name")).toString();
    }
    // An unclear reading is passed over, so wanted is never called with an empty object.
    if (!now.isEmpty() && wanted(now)) {
      return true;
    }
    if (i < limit) {
      reading = moveFocus(keys, reading);
    }
  }
  return false;
}

QJsonArray RealWindow::controls() { return probe(QStringLiteral("controls")).toArray(); }

QJsonArray RealWindow::find(const QString& name) { return probe(QStringLiteral("find ") + name).toArray(); }

bool RealWindow::doAction(const QString& name, const QString& action) {
  // A tab character separates the two parts because names may contain spaces.
  return probe(QStringLiteral("do ") + name + QLatin1Char('\t') + action).toBool();
}

bool RealWindow::tabTo(const QString& name, QStringList* passed, int limit, const QString& keys) {
  QJsonArray reading = focused();
  for (int i = 0; i <= limit; ++i) {
    const QString now = nameOf(reading);
    if (passed) {
      *passed << now;
    }
    if (now == name) {
      return true;
    }
    if (i < limit) {
      // The reading just checked serves as the starting point, so each step asks the probe only
      // for what comes after the key.
      reading = moveFocus(keys, reading);
    }
  }
  return false;
}

// The predicate is tried before the clock is looked at, so a condition that already holds costs no
// delay. The limit is checked only between tries: a predicate that blocks, such as one asking the
// probe, can overrun it.
bool RealWindow::waitFor(const std::function<bool()>& predicate, std::chrono::milliseconds limit) {
  QElapsedTimer timer;
  timer.start();
  while (!predicate()) {
    if (timer.elapsed() > limit.count()) {
      return false;
    }
    // The child processes' output comes in through the event loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Keeps the loop from spinning; a change is therefore noticed some 50 ms late or a little
    // more.
    QThread::msleep(50);
  }
  return true;
}

// True means that the form was filled in and sent, not that the sign-in was accepted; the caller
// has to wait for what follows.
bool RealWindow::signIn(const QString& email, const QString& password, const std::function<void()>& atForm) {
  QStringList passed;
  if (!tabTo(QStringLiteral("Log in"), &passed)) {
    return fail(QStringLiteral("Tab never reached \"Log in\": ") + passed.join(QStringLiteral(" | ")));
  }
  key(QStringLiteral("Return"));
  passed.clear();
  // The field must be in the tree before the walk begins, or the Tab presses would be spent on the
  // screen that is being left.
  if (!waitFor([this] { return !find(QStringLiteral("Email")).isEmpty(); }) ||
      !tabTo(QStringLiteral("Email"), &passed)) {
    return fail(QStringLiteral("no e-mail field by Tab: ") + passed.join(QStringLiteral(" | ")));
  }
  // Runs with the focus on the e-mail field and must leave it there, because the address is typed
  // into whatever is focused next.
  if (atForm) {
    atForm();
  }
  type(email);
  // Emptied before each walk, so an error message lists only the stops of the walk that failed.
  passed.clear();
  if (!tabTo(QStringLiteral("Password"), &passed)) {
    return fail(QStringLiteral("no password field by Tab: ") + passed.join(QStringLiteral(" | ")));
  }
  type(password);
  key(QStringLiteral("Return"));
  return true;
}

}  // namespace velto::test
