// Seeded mutation fuzzing of every record reader. Each reader gets JSON built from a valid sample of
// its own record and then damaged: out-of-range and fractional numbers, wrong kinds, nulls, missing
// and unknown keys, deep nesting, long strings, and broken JSON text. A reader must return a record
// or throw json::JsonTypeError; anything else (another exception, a crash, a sanitizer report) fails.
//
// VELTO_FUZZ_SECONDS bounds the run (default 12 s for all readers together) and VELTO_FUZZ_SEED
// picks the seed (default fixed, so a run can be repeated).

#include "core/json/json_fields.h"
#include "core/services/remote_config_settings.h"
#include "models/auth_model/auth_model.h"
#include "models/bill_model/bill_model.h"
#include "models/bill_model/bill_summary_model.h"
#include "models/bill_model/billing_inputs.h"
#include "models/billing_device_model/billing_device_model.h"
#include "models/branch_model/branch_model.h"
#include "models/my_permissions_model/my_permissions_model.h"
#include "models/printer_model/printer_model.h"
#include "models/user_model/user_model.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace velto;

namespace {

struct Reader {
  const char* name;
  void (*read)(const QJsonObject&);       // throws json::JsonTypeError or returns
  QJsonObject (*sample)();                // a valid JSON form of the record
  void (*roundTrip)(const QJsonObject&);  // reads, writes and reads again; null where there is no writer
};

template <typename T>
void readRecord(const QJsonObject& json) {
  (void)T::fromJson(json);
}

template <typename T>
QJsonObject sampleOf() {
  return T{}.toJson();
}

// What a reader accepts, its writer writes back in a form the reader accepts again.
template <typename T>
void roundTripOf(const QJsonObject& json) {
  const T first = T::fromJson(json);
  (void)T::fromJson(first.toJson());
}

#define VELTO_JSON_READER(T) \
  Reader { #T, &readRecord < T>, &sampleOf < T>, &roundTripOf < T> }

// Every record reader, one line each. A new record adds its line here.
const Reader kReaders[] = {
    VELTO_JSON_READER(BillQrModel),
    VELTO_JSON_READER(BillLineModel),
    VELTO_JSON_READER(BillModel),
    VELTO_JSON_READER(BillSummaryModel),
    VELTO_JSON_READER(GetBillsInput),
    VELTO_JSON_READER(CreateBillLineInput),
    VELTO_JSON_READER(CreateBillInput),
    VELTO_JSON_READER(BranchModel),
    VELTO_JSON_READER(BranchTypeModel),
    VELTO_JSON_READER(CurrencyModel),
    VELTO_JSON_READER(CountryCodeModel),
    VELTO_JSON_READER(BranchSettingsModel),
    VELTO_JSON_READER(PrinterModel),
    VELTO_JSON_READER(UserModel),
    VELTO_JSON_READER(MyPermissionsModel),
    VELTO_JSON_READER(AuthModel),
    VELTO_JSON_READER(BillingDeviceModel),
    VELTO_JSON_READER(AppSettingsModel),
    Reader{"InventoryConfig", [](const QJsonObject& json) { (void)InventoryConfig::fromMap(json); },
           [] {
             return QJsonObject{{QStringLiteral("isEnabled"), true}, {QStringLiteral("showStockFilterTabs"), false}};
           },
           nullptr},
};

#undef VELTO_JSON_READER

class Mutator {
 public:
  Mutator(quint64 seed, QList<QJsonObject> pool) : m_random(seed), m_pool(std::move(pool)) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  bool chance(int percent) { return below(100) < percent; }

  // A value meant to hurt a reader.
  QJsonValue hostileValue(int depth = 0) {
    static const double kNumbers[] = {
        9223372036854775808.0,  // 2^63
        static_cast<double>(std::numeric_limits<qint64>::max()),
        -9223372036854775808.0,  // -2^63, inside
        -9223372036854777856.0,  // just below -2^63
        9223372036854774784.0,   // 2^63 - 1024, inside
        9007199254740993.0,
        2147483648.0,
        -2147483649.0,
        4294967296.0,
        1e300,
        -1e300,
        1.7976931348623157e308,
        5e-324,
        -0.0,
        0.5,
        -1.5,
        1e19,
        1e-7,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        0,
        1,
        -1,
    };
    switch (below(12)) {
      case 0:
        return kNumbers[below(static_cast<int>(std::size(kNumbers)))];
      case 1:
        return std::ldexp(static_cast<double>(below(2000) - 1000), below(80));
      case 2:
        return QJsonValue(QJsonValue::Null);
      case 3:
        return QJsonValue(chance(50));
      case 4:
        return QStringLiteral("12");
      case 5:
        return QString(below(4) == 0 ? 65536 : 300, QChar(u'\u0915'));
      case 6:
        return QJsonArray{};
      case 7:
        return QJsonObject{};
      case 8:
        return deeplyNested(chance(20) ? 1 + below(3000) : 1 + below(40));
      case 9:
        return m_pool.isEmpty() ? QJsonValue(QJsonObject{}) : QJsonValue(m_pool.at(below(m_pool.size())));
      case 10:
        return depth < 3 ? QJsonValue(QJsonArray{hostileValue(depth + 1), hostileValue(depth + 1)}) : QJsonValue(7);
      default:
        return QStringLiteral("9223372036854775807");
    }
  }

  QJsonValue deeplyNested(int levels) {
    QJsonValue value = chance(50) ? QJsonValue(1e300) : QJsonValue(QJsonValue::Null);
    for (int i = 0; i < levels; ++i) {
      if (chance(50)) {
        value = QJsonArray{value};
      } else {
        value = QJsonObject{{QStringLiteral("id"), value}};
      }
    }
    return value;
  }

  // One change somewhere inside `value`, at most a few levels down.
  QJsonValue mutate(const QJsonValue& value, int depth = 0) {
    if (value.isObject()) {
      QJsonObject object = value.toObject();
      const QStringList keys = object.keys();
      if (keys.isEmpty() || chance(10)) {
        object.insert(chance(50) && !keys.isEmpty() ? QString(keys.at(below(keys.size())) + QLatin1Char('x'))
                                                    : QStringLiteral("unknown"),
                      hostileValue());
        return object;
      }
      const QString key = keys.at(below(keys.size()));
      if (chance(15)) {
        object.remove(key);
      } else if (depth < 4 && (object.value(key).isObject() || object.value(key).isArray()) && chance(60)) {
        object.insert(key, mutate(object.value(key), depth + 1));
      } else {
        object.insert(key, hostileValue());
      }
      return object;
    }
    if (value.isArray()) {
      QJsonArray array = value.toArray();
      if (array.isEmpty() || chance(30)) {
        array.append(chance(50) && !m_pool.isEmpty() ? QJsonValue(m_pool.at(below(m_pool.size()))) : hostileValue());
        return array;
      }
      const int index = below(array.size());
      array[index] = depth < 4 && chance(60) ? mutate(array.at(index), depth + 1) : hostileValue();
      return array;
    }
    return hostileValue();
  }

  // Damaged JSON text: a byte changed, inserted or removed, or a long run of digits inserted.
  QByteArray damageText(QByteArray text) {
    static const char kBytes[] = "{}[]\",:0123456789eE+-.nulltruefalse\\ ";
    const int edits = 1 + below(4);
    for (int i = 0; i < edits && !text.isEmpty(); ++i) {
      const int at = below(text.size());
      switch (below(4)) {
        case 0:
          text[at] = kBytes[below(sizeof(kBytes) - 1)];
          break;
        case 1:
          text.insert(at, kBytes[below(sizeof(kBytes) - 1)]);
          break;
        case 2:
          text.remove(at, 1);
          break;
        default:
          text.insert(at, QByteArray(1 + below(40), '9'));
          break;
      }
    }
    return text;
  }

 private:
  std::mt19937_64 m_random;
  QList<QJsonObject> m_pool;
};

// A record reader may throw only its own error.
bool readsOrRefuses(const Reader& reader, const QJsonObject& json, QString* failure, qint64* accepted) {
  try {
    reader.read(json);
    ++*accepted;
    if (reader.roundTrip) {
      reader.roundTrip(json);
    }
    return true;
  } catch (const json::JsonTypeError&) {
    return true;
  } catch (const std::exception& error) {
    *failure = QStringLiteral("%1 threw %2").arg(QLatin1String(reader.name), QString::fromUtf8(error.what()));
  } catch (...) {
    *failure = QStringLiteral("%1 threw an unknown exception").arg(QLatin1String(reader.name));
  }
  return false;
}

QString shortText(const QJsonObject& json) {
  const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(text.left(2000));
}

}  // namespace

class JsonFuzzTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Every sample is read back as it was written: the fuzzing starts from records the readers accept.
  void samplesAreReadable() {
    for (const Reader& reader : kReaders) {
      const QJsonObject sample = reader.sample();
      try {
        reader.read(sample);
        if (reader.roundTrip) {
          reader.roundTrip(sample);
        }
      } catch (const std::exception& error) {
        QFAIL(qPrintable(QStringLiteral("%1 refuses its own sample: %2")
                             .arg(QLatin1String(reader.name), QString::fromUtf8(error.what()))));
      }
    }
  }

  void mutatedInputNeverCrashes() {
    const double seconds =
        qEnvironmentVariableIsSet("VELTO_FUZZ_SECONDS") ? qEnvironmentVariable("VELTO_FUZZ_SECONDS").toDouble() : 12.0;
    const quint64 seed = qEnvironmentVariableIsSet("VELTO_FUZZ_SEED")
                             ? qEnvironmentVariable("VELTO_FUZZ_SEED").toULongLong()
                             : 0x5EED'13A5ULL;
    QList<QJsonObject> pool;
    for (const Reader& reader : kReaders) {
      pool.append(reader.sample());
    }
    Mutator mutator(seed, pool);
    const qint64 budgetPerReader = static_cast<qint64>(seconds * 1000.0 / std::size(kReaders));
    qint64 total = 0;
    qint64 accepted = 0;
    for (const Reader& reader : kReaders) {
      QElapsedTimer timer;
      timer.start();
      QJsonObject current = reader.sample();
      qint64 runs = 0;
      while (timer.elapsed() < budgetPerReader || runs < 50) {
        // Mostly stacked changes on the last input; now and then a fresh start from the sample.
        if (runs % 16 == 0) {
          current = reader.sample();
        }
        QJsonObject input = mutator.mutate(current).toObject();
        if (mutator.chance(20)) {
          // Through text: the parser keeps exact integers and meets broken input.
          const QByteArray text = mutator.damageText(QJsonDocument(input).toJson(QJsonDocument::Compact));
          const QJsonDocument document = QJsonDocument::fromJson(text);
          if (document.isObject()) {
            input = document.object();
          }
        }
        QString failure;
        if (!readsOrRefuses(reader, input, &failure, &accepted)) {
          QFAIL(qPrintable(QStringLiteral("%1 on %2").arg(failure, shortText(input))));
        }
        current = input;
        ++runs;
      }
      total += runs;
    }
    qInfo("fuzzed %lld inputs (%lld accepted) with seed %llu", static_cast<long long>(total),
          static_cast<long long>(accepted), static_cast<unsigned long long>(seed));
    QVERIFY(total >= 50 * static_cast<qint64>(std::size(kReaders)));
  }
};

VELTO_TEST_CLASS(JsonFuzzTest);

#include "json_fuzz_test.moc"
