/*
 * Prints sample bills through the invoice service and checks what reaches the printer, then drives
 * the transport below it into refusals, stalls and slow readers. Bytes come from a loopback
 * connection to a fake printer, from a fake plugin channel or straight from the invoice builder;
 * the decoder turns them back into text lines or into styled segments with dot positions. The
 * time-out tests run on a fake clock moved by hand, while short real waits let sockets and
 * coroutines catch up. Their clock scope therefore has to be in place before the transfer starts.
 */
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"  // designated initializers name only what matters

#include "core/services/escpos/printer_transport.h"
#include "core/services/ird_bill_printer_service.h"
#include "engine/messenger.h"
#include "support/await.h"
#include "support/escpos_decoder.h"
#include "support/fake_channel.h"
#include "support/fake_clock.h"
#include "support/printer_status.h"
#include "support/test_registry.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velto;
using test::EscPosDecoder;
using test::EscPosLine;

namespace {

// A network printer on a loopback port: takes every connection, answers the status request a job
// opens with, and keeps the jobs' bytes.
class FakePrinter {
 public:
  // Listens on port 0, so the system picks a free port. One signal may stand for more than one
  // connection, hence the loop until nextPendingConnection returns null. The handlers capture
  // this, so the printer has to stay alive while its sockets deliver signals.
  FakePrinter() {
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
      qFatal("cannot listen on loopback");
    }
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++connections;
        // One per connection and shared by its two handlers, so both go on from the same state of
        // the status exchange.
        auto status = std::make_shared<test::StatusAnswer>();
        QObject::connect(socket, &QTcpSocket::readyRead,
                         [this, socket, status] { received += status->take(socket, socket->readAll()); });
        // Bytes may still be waiting when the peer closes, so they are read before closed is
        // raised. A test that waits for closed can then use received as the complete job. The
        // socket is deleted later because this code runs inside one of its own signals.
        QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, status] {
          received += status->take(socket, socket->readAll());
          ++closed;
          socket->deleteLater();
        });
      }
    });
  }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
  // As its connection test saved it: it answers the status request.
  PrinterModel printer() const {
    return PrinterModel{.name = QStringLiteral("Counter"),
                        .address = address(),
                        .connectionType = PrinterConnectionType::network,
                        .answersStatus = true};
  }

  QByteArray received;
  int connections = 0;
  int closed = 0;

 private:
  QTcpServer m_server;
};

// A loopback port whose listener never accepts: with `backlog` 0 the accept queue holds one
// connection and later handshakes go unanswered; with a larger one connections complete but
// nobody ever reads.
class SilentListener {
 public:
  // Binds to port 0 and asks getsockname which port the system chose. A failure in any step aborts
  // the run, since the tests that need a silent peer would prove nothing without it.
  explicit SilentListener(int backlog) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_fd, backlog) != 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      qFatal("cannot set up the silent listener");
    }
    // The socket address holds the port in network byte order, while connectToHost expects host
    // order.
    port = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(m_fd); }

  quint16 port = 0;

 private:
  int m_fd = -1;
};

// A null pointer means that nothing is cached, which is a different case from a cached text whose
// branch name is empty; the tests use both.
std::optional<QString> cachedBranch(const char* json) {
  return json ? std::optional(QString::fromUtf8(json)) : std::nullopt;
}

// Takes the value by copy so that the coroutine frame owns it; a reference could outlive what it
// refers to if the task were kept.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> value) { co_return value; }
// The co_return after the throw is never reached, but it makes the function a coroutine. The
// exception is therefore stored in the task and comes out where the task is awaited, as from a
// failed read, and not at the call itself.
QCoro::Task<std::optional<QString>> brokenStore() {
  throw std::runtime_error("preferences unavailable");
  co_return std::nullopt;
}

// The returned lambda holds its own copy of the text, so it can be called after json has gone, and
// more than once.
IrdBillPrinterService::CachedBranchReader branchReader(const char* json) {
  const std::optional<QString> value = cachedBranch(json);
  return [value] { return answer(value); };
}

// The base sample: 2 × 180 + 3 × 60 = 540, with VAT included in the prices. 540 / 1.13 = 477.88 is
// taxable and the other 62.12 is the tax. The other two samples change a copy of this one, so an
// edit here reaches their expected lines too.
BillPreviewViewModel abbreviatedBill() {
  BillPreviewViewModel bill;
  bill.billId = 41;
  bill.invoiceNumber = QStringLiteral("INV-2082-000041");
  bill.invoiceDateBs = QStringLiteral("2082-08-28");
  bill.invoiceDateAd = QStringLiteral("2026-12-14");
  bill.transactionDate = QStringLiteral("2026-12-14T11:45:00");
  bill.sellerPan = QStringLiteral("601234567");
  bill.sellerName = QStringLiteral("Himal Cafe");
  bill.sellerAddress = QStringLiteral("Thamel, Kathmandu");
  bill.sellerPhone = QStringLiteral("01-4410000");
  bill.issuedBy = QStringLiteral("Sita");
  bill.qrPayload = QStringLiteral("601234567|INV-2082-000041|540.00");
  bill.paymentMethod = QStringLiteral("Cash");
  bill.fiscalYear = QStringLiteral("2082-83");
  bill.invoiceType = InvoiceType::abbreviatedVat;
  bill.tableName = QStringLiteral("T1, T2");
  bill.lines = {
      BillLinePreviewViewModel{QStringLiteral("Chicken Momo"), QStringLiteral("Steam"), 2, 180, 360},
      BillLinePreviewViewModel{QStringLiteral("Masala Tea"), std::nullopt, 3, 60, 180},
  };
  bill.summary = BillSummaryViewModel{.subtotal = 540,
                                      .discountAmount = 0,
                                      .taxableAmount = 477.88,
                                      .taxRate = 13,
                                      .taxAmount = 62.12,
                                      .totalAmountPayable = 540};
  return bill;
}

// The lines give 8000 + 4000 = 12000; less 100 that is 11900, of which 11900 / 1.13 = 10530.97 is
// taxable and 1369.03 is tax. Phone and QR payload are taken out so that a test can see their
// lines disappear, and a buyer and a sync state are added.
BillPreviewViewModel standardBill() {
  BillPreviewViewModel bill = abbreviatedBill();
  bill.invoiceType = InvoiceType::standardVat;
  bill.tableName.reset();
  bill.qrPayload.reset();
  bill.sellerPhone.clear();
  bill.buyerName = QStringLiteral("Everest Traders Pvt. Ltd.");
  bill.buyerPan = QStringLiteral("302211445");
  bill.paymentMethod = QStringLiteral("Bank Transfer");
  bill.cbmsSyncState = QStringLiteral("Pending");
  bill.lines = {
      BillLinePreviewViewModel{QStringLiteral("Thakali Khana Set"), std::nullopt, 4, 2000, 8000},
      BillLinePreviewViewModel{QStringLiteral("Mineral Water"), QStringLiteral("1L"), 10, 400, 4000},
  };
  bill.summary = BillSummaryViewModel{.subtotal = 12000,
                                      .discountAmount = 100,
                                      .taxableAmount = 10530.97,
                                      .taxRate = 13,
                                      .taxAmount = 1369.03,
                                      .totalAmountPayable = 11900};
  return bill;
}

// With a rate of 0 the subtotal, the taxable amount and the total are all 540. discountAmount is
// not named and so keeps its member default.
BillPreviewViewModel panBill() {
  BillPreviewViewModel bill = abbreviatedBill();
  bill.invoiceType = InvoiceType::abbreviatedPan;
  bill.summary = BillSummaryViewModel{
      .subtotal = 540, .taxableAmount = 540, .taxRate = 0, .taxAmount = 0, .totalAmountPayable = 540};
  return bill;
}

// A line built from the cells where its texts start.
QString cells(std::initializer_list<std::pair<int, const char*>> texts) {
  QString line;
  for (const auto& [cell, text] : texts) {
    // Pads with blanks up to the cell. leftJustified does not cut a longer line, so cells must be
    // given in rising order with no text running into the next one: {0, "1"}, {4, "Tea"} puts
    // three blanks between the two.
    line = line.leftJustified(cell, QLatin1Char(' '));
    line += QString::fromLatin1(text);
  }
  return line;
}

// A centred line of `width`-times-wide characters.
QString centred(const char* text, int width = 1) {
  const auto length = static_cast<int>(qstrlen(text));
  // Just the text's width is multiplied; the margin is counted in normal characters. Seventeen
  // double-width characters fill 34 of 48 cells and leave a margin of 7. An odd remainder is
  // rounded down: 23 normal characters leave 25 / 2 = 12.
  return QString((48 - length * width) / 2, QLatin1Char(' ')) + QString::fromLatin1(text);
}

// A full line: 48 characters of 12 dots cover the 12 units of the grid.
const QString kRule(48, QLatin1Char('-'));

// Whether `block` appears in `lines` as consecutive lines.
bool containsBlock(const QStringList& lines, const QStringList& block) {
  // If the block is longer than the lines, the loop does not run and the answer is false. An empty
  // block matches at once.
  for (qsizetype start = 0; start + block.size() <= lines.size(); ++start) {
    if (lines.mid(start, block.size()) == block) {
      return true;
    }
  }
  return false;
}

// Compares the whole text, trailing blanks included. The result points into the caller's list, so
// that list has to be a variable that outlives the pointer; null means that no line matches.
const EscPosLine* findLine(const QList<EscPosLine>& lines, const QString& plain) {
  for (const EscPosLine& line : lines) {
    if (line.plain() == plain) {
      return &line;
    }
  }
  return nullptr;
}

}  // namespace

// Qt Test runs the private slots in turn and feeds a slot from its namesake ending in _data. The
// class is declared in a source file, so the .moc include at the end has to stay, or its
// meta-object code is missing at link time.
class InvoicePrintingTest : public QObject {
  Q_OBJECT

  // Prints through the service to the fake printer and returns what it received, once the
  // connection is closed.
  QByteArray printOverTcp(const BillPreviewViewModel& bill, IrdBillPrinterService::CachedBranchReader reader) {
    FakePrinter printer;
    engine::Messenger messenger;
    // Declared last, so it is destroyed before the messenger whose address it was given.
    IrdBillPrinterService service(&messenger, std::move(reader));
    test::await(service.printBill(printer.printer(), bill));
    // The printer's side of the connection may see the close later than printBill returns, so the
    // bytes count as complete only after this wait. If the wait runs out, the helper warns and
    // returns what has arrived, and the caller's comparison shows the difference.
    if (!test::waitUntil([&] { return printer.closed == 1; })) {
      qWarning("the printer connection was not closed");
    }
    return printer.received;
  }

 private Q_SLOTS:
  void abbreviatedInvoiceLineByLine() {
    test::FakeClock clock;  // 2026-12-14 06:00 UTC = 11:45 AM in Kathmandu
    test::FakeClock::Scope scope(clock);
    // The cached branch name differs from the seller's name, so the first line shows which of the
    // two was used.
    const QByteArray bytes = printOverTcp(abbreviatedBill(), branchReader(R"({"id": 3, "name": "Himal Cafe Thamel"})"));

    // Dots are mapped to cells of 12: the quantity heading at dot 342 lies at 28.5 and appears in
    // cell 29. The first item with its variant has 20 characters and the column holds 19, so the
    // last letter moves to the next line. Two rules follow each other because this invoice type
    // prints no breakdown above the grand total.
    const QStringList expected = {
        centred("Himal Cafe Thamel", 2),
        centred("Thamel, Kathmandu"),
        centred("Ph: 01-4410000"),
        centred("PAN: 601234567"),
        QString(),
        centred("ABBREVIATED TAX INVOICE"),
        QString(),
        QStringLiteral("Invoice No: INV-2082-000041"),
        QStringLiteral("Table: T1, T2"),
        QStringLiteral("Date (BS): 2082-08-28"),
        QStringLiteral("Transaction Date: 2026-12-14"),
        QString(),
        cells({{0, "S.N"}, {4, "Item"}, {29, "Qty"}, {36, "Rate"}, {43, "Total"}}),
        QStringLiteral("."),
        kRule,
        cells({{0, "1"}, {4, "Chicken Momo - Stea"}, {31, "2"}, {34, "180.00"}, {42, "360.00"}}),
        cells({{4, "m"}}),
        cells({{0, "2"}, {4, "Masala Tea"}, {31, "3"}, {35, "60.00"}, {42, "180.00"}}),
        kRule,
        kRule,
        cells({{12, "Grand Total"}, {38, "Rs. 540.00"}}),
        kRule,
        QStringLiteral("In Words: Rupees Five Hundred Forty Only"),
        QString(),
        QStringLiteral("Payment: Cash"),
        QString(),
        QString(),
        QString(),
        centred("THANK YOU"),
        QString(),
        centred("Issued By: Sita"),
        centred("2026-12-14 11:45 AM"),
        QString(),
        QStringLiteral("[QR 601234567|INV-2082-000041|540.00]"),
        QString(),
        centred("Powered by Velto"),
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        QString(),
        QStringLiteral("[CUT]"),
    };
    QCOMPARE(EscPosDecoder::render(bytes), expected);

    // The rendered text shows no styles, so they are checked on the decoded lines. The indexes
    // below count from 0 through the expected list above and have to move with it.
    const auto lines = EscPosDecoder::decode(bytes);
    const escpos::Styles header = lines[0].segments[0].style;
    QVERIFY(header.bold && header.align == escpos::Align::center && header.width == escpos::TextSize::size2 &&
            header.height == escpos::TextSize::size2);
    QVERIFY(lines[5].segments[0].style.underline && lines[5].segments[0].style.bold);
    QVERIFY(lines[3].segments[0].style.bold);
    QVERIFY(!lines[2].segments[0].style.bold);
    QVERIFY(lines[22].segments[0].style.bold);  // in words
    QCOMPARE(lines[33].qrModuleSize, 6);
    QCOMPARE(lines[33].qrErrorLevel, '0');
    // Exact dots of the item heading and of the grand total row.
    QList<int> dots;
    for (const auto& segment : lines[12].segments) {
      dots.append(segment.dot);
      QVERIFY(segment.style.bold);
    }
    // Right-aligned headings end 5 dots before their column does: the quantity column ends its
    // text at 378, so three characters start at 378 − 36 = 342.
    QCOMPARE(dots, (QList<int>{0, 47, 342, 426, 510}));
    const EscPosLine& total = lines[20];
    // The summary splits the 12 units differently from the items: an empty first segment, the
    // label from unit 3 at dot 143, and the amount ending at dot 570.
    QCOMPARE(total.segments[1].dot, 143);
    QCOMPARE(total.segments[2].dot, 570 - 12 * 10);
    QVERIFY(!total.segments[0].style.bold && total.segments[1].style.bold && total.segments[2].style.bold);
    QVERIFY(!lines[15].segments[1].style.bold);  // item rows are normal weight
  }

  void standardInvoice() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    const QByteArray bytes = printOverTcp(standardBill(), branchReader(nullptr));
    const QStringList lines = EscPosDecoder::render(bytes);
    QCOMPARE(lines.first(), centred("Himal Cafe", 2));  // no cached branch: the seller's name
    // An empty phone has to drop the whole line, label included. The second check searches the
    // joined text because contains on a list compares whole lines, and a centred label would carry
    // a margin.
    QVERIFY(!lines.contains(QStringLiteral("Ph: ")) && !lines.join(QLatin1Char('\n')).contains(QLatin1String("Ph:")));
    QVERIFY(containsBlock(lines, {centred("PAN: 601234567"), QString(), centred("TAX INVOICE"), QString()}));
    QVERIFY(containsBlock(
        lines, {QStringLiteral("Transaction Date: 2026-12-14"), QStringLiteral("Buyer Name: Everest Traders Pvt. Ltd."),
                QStringLiteral("Buyer PAN: 302211445"), QString()}));
    // Every amount on one line: the summary's amount column holds "Rs. 12000.00".
    QVERIFY(containsBlock(lines,
                          {
                              cells({{0, "1"}, {4, "Thakali Khana Set"}, {31, "4"}, {33, "2000.00"}, {41, "8000.00"}}),
                              cells({{0, "2"}, {4, "Mineral Water - 1L"}, {30, "10"}, {34, "400.00"}, {41, "4000.00"}}),
                              kRule,
                              cells({{12, "Subtotal"}, {36, "Rs. 12000.00"}}),
                              cells({{12, "Discount"}, {38, "Rs. 100.00"}}),
                              cells({{12, "Taxable Amount"}, {36, "Rs. 10530.97"}}),
                              cells({{12, "VAT (13%)"}, {37, "Rs. 1369.03"}}),
                              kRule,
                              cells({{12, "Grand Total"}, {36, "Rs. 11900.00"}}),
                              kRule,
                              QStringLiteral("In Words: Rupees Eleven Thousand Nine Hundred Only"),
                              QString(),
                              QStringLiteral("Payment: Bank Transfer"),
                          }));
    // Without a payload no QR code may be printed. The opening bracket is searched for alone, so
    // any payload would be found.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("[QR")));
    const auto decoded = EscPosDecoder::decode(bytes);
    // The decoded line keeps the blank after the state, while the rendered one below has none. The
    // margin is the same either way: 14 characters leave 34 / 2 = 17 cells, and 13 leave 35 / 2 =
    // 17.
    const EscPosLine* cbms = findLine(decoded, QStringLiteral("CBMS: Pending "));  // trailing blank kept
    QVERIFY(cbms);
    QVERIFY(cbms->segments[0].style.bold);
    QVERIFY(containsBlock(lines, {centred("CBMS: Pending"), centred("Powered by Velto")}));
  }

  void panOnlyInvoice() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    BillPreviewViewModel bill = panBill();
    QStringList lines = EscPosDecoder::render(printOverTcp(bill, branchReader(R"({"name": ""})")));
    QCOMPARE(lines.first(), centred("Himal Cafe", 2));  // empty branch name: the seller's
    QVERIFY(lines.contains(centred("INVOICE")));
    // Without VAT the subtotal still gets a block of its own between two rules, and no taxable
    // amount or tax may come in between.
    QVERIFY(containsBlock(lines, {kRule, cells({{12, "Subtotal"}, {38, "Rs. 540.00"}}), kRule,
                                  cells({{12, "Grand Total"}, {38, "Rs. 540.00"}}), kRule}));
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("VAT")));

    bill.invoiceType = InvoiceType::standardPan;
    // 600 less 60 keeps the payable total at 540, so the discount line can be checked against an
    // unchanged grand total.
    bill.summary.subtotal = 600;
    bill.summary.discountAmount = 60;
    // buildInvoice takes the title and the print time as arguments, so neither a printer nor a
    // branch reader is involved. The lines checked do not contain the time, so the real clock may
    // supply it.
    lines = EscPosDecoder::render(
        IrdBillPrinterService::buildInvoice(bill, bill.sellerName, QDateTime::currentDateTimeUtc()));
    QVERIFY(containsBlock(
        lines, {kRule, cells({{12, "Subtotal"}, {38, "Rs. 600.00"}}), cells({{12, "Discount"}, {39, "Rs. 60.00"}}),
                kRule, cells({{12, "Grand Total"}, {38, "Rs. 540.00"}})}));
  }

  void cancelledInvoice() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    BillPreviewViewModel bill = standardBill();
    // Both prints run under the same fixed clock, so the printed time cannot make the two lists of
    // lines differ.
    const QStringList plainLines = EscPosDecoder::render(printOverTcp(bill, branchReader(nullptr)));
    bill.isCancelled = true;
    bill.cancellationReason = QStringLiteral("Wrong table");
    QStringList lines = EscPosDecoder::render(printOverTcp(bill, branchReader(nullptr)));
    QVERIFY(containsBlock(lines, {centred("CANCELLED INVOICE"), centred("Reason: Wrong table"), QString(),
                                  QStringLiteral("Invoice No: INV-2082-000041")}));
    // Apart from the title and the reason, the same lines as the bill before it was cancelled.
    lines.removeOne(centred("Reason: Wrong table"));
    // The block check above leaves the test if the title is absent, so indexOf finds it here. The
    // whole line is replaced, margin included, because the two titles differ in length.
    lines.replace(lines.indexOf(centred("CANCELLED INVOICE")), centred("TAX INVOICE"));
    QCOMPARE(lines, plainLines);

    // Without a reason its line is left out altogether, and the blank line follows the title
    // directly.
    bill.cancellationReason.reset();
    lines = EscPosDecoder::render(IrdBillPrinterService::buildInvoice(bill, bill.sellerName, clock.now()));
    QVERIFY(
        containsBlock(lines, {centred("CANCELLED INVOICE"), QString(), QStringLiteral("Invoice No: INV-2082-000041")}));
  }

  // A stored bill printed again weeks later: the copy line, its own invoice date as the transaction
  // date, and the CBMS state.
  void reprintedStoredBill() {
    // Kathmandu is 5 hours 45 minutes ahead, so 14:00 UTC is printed as 07:45 PM. The stored
    // invoice date lies weeks earlier, which shows whether the transaction date is wrongly taken
    // from the clock.
    test::FakeClock clock(QDateTime(QDate(2027, 1, 5), QTime(14, 0), Qt::UTC));
    test::FakeClock::Scope scope(clock);
    BillModel stored;
    stored.id = 41;
    stored.invoiceNumber = QStringLiteral("INV-2082-000041");
    stored.orderId = 7001;
    // Type and category select the title together: VAT with abbreviated has to give the
    // abbreviated tax invoice.
    stored.billType = QStringLiteral("VAT");
    stored.category = QStringLiteral("abbreviated");
    stored.subtotal = 540;
    stored.taxableAmount = 477.88;
    stored.vatRate = 13;
    stored.vatAmount = 62.12;
    stored.grandTotal = 540;
    stored.invoiceDateBs = QStringLiteral("2082-08-14");
    stored.invoiceDateAd = QStringLiteral("2026-11-30");
    stored.sellerPan = QStringLiteral("601234567");
    stored.sellerName = QStringLiteral("Himal Cafe");
    stored.sellerAddress = QStringLiteral("Thamel, Kathmandu");
    stored.status = QStringLiteral("issued");
    stored.reprintCount = 2;
    stored.cbmsSynced = true;
    // A variant called Default must not reach the paper: the item line expected below has the
    // product name with no dash and suffix, unlike the variants in the other samples.
    stored.lines = {BillLineModel{.productName = QStringLiteral("Masala Tea"),
                                  .variantName = QStringLiteral("Default"),
                                  .quantity = 9,
                                  .unitPrice = 60,
                                  .lineTotal = 540}};
    // Neither an issuer nor a payment method is set on the stored bill; the paper is expected to
    // show Cashier and Cash for them.
    BillPreviewViewModel bill = BillPreviewViewModel::fromStoredBill(stored);
    bill.cbmsSyncState = QStringLiteral("Synced");  // as the preview sets it after the server's answer

    const QStringList lines = EscPosDecoder::render(printOverTcp(bill, branchReader(nullptr)));
    QVERIFY(
        containsBlock(lines, {centred("ABBREVIATED TAX INVOICE"), centred("COPY OF ORIGINAL (2)"), QString(),
                              QStringLiteral("Invoice No: INV-2082-000041"), QStringLiteral("Date (BS): 2082-08-14"),
                              QStringLiteral("Transaction Date: 2026-11-30"), QString()}));
    QVERIFY(lines.contains(cells({{0, "1"}, {4, "Masala Tea"}, {31, "9"}, {35, "60.00"}, {42, "540.00"}})));
    QVERIFY(containsBlock(lines, {centred("Issued By: Cashier"), centred("2027-01-05 07:45 PM"), QString(),
                                  centred("CBMS: Synced (Realtime)"), centred("Powered by Velto")}));
    // No payment method stored: paid in cash.
    QVERIFY(lines.contains(QStringLiteral("Payment: Cash")));
  }

  // Amounts below one crore never continue on another line: the item amount columns widen for the
  // bill that needs it, and the summary's amount column holds "Rs. " with ten characters.
  void largeAmountsStayOnOneLine() {
    BillPreviewViewModel bill = standardBill();
    // 9999999.99, the largest amount below one crore, has ten characters. The normal rate and
    // total columns are 2 units wide and hold seven, enough for 8000.00 but not for 12000.00.
    bill.lines = {BillLinePreviewViewModel{QStringLiteral("Generator Rental"), std::nullopt, 1, 9999999.99, 9999999.99},
                  BillLinePreviewViewModel{QStringLiteral("Tea"), std::nullopt, 1000, 60, 60000}};
    // 9999999.99 + 60000 = 10059999.99, and less 9999.99 that is 10050000. Divided by 1.13 it
    // gives 8893805.31 taxable, which leaves 1156194.69 as tax.
    bill.summary = BillSummaryViewModel{.subtotal = 10059999.99,
                                        .discountAmount = 9999.99,
                                        .taxableAmount = 8893805.31,
                                        .taxRate = 13,
                                        .taxAmount = 1156194.69,
                                        .totalAmountPayable = 10050000};
    const QStringList lines =
        EscPosDecoder::render(IrdBillPrinterService::buildInvoice(bill, bill.sellerName, QDateTime()));
    // Rate and total grow from 2 units to 3 each, and the item column gives up both units,
    // shrinking from 5 to 3. It then holds 11 characters, so the first name breaks inside its
    // second word. Quantity keeps its 2 units but moves left and ends at cell 24 instead of 32.
    QVERIFY(containsBlock(lines,
                          {
                              cells({{0, "S.N"}, {4, "Item"}, {21, "Qty"}, {32, "Rate"}, {43, "Total"}}),
                              QStringLiteral("."),
                              kRule,
                              cells({{0, "1"}, {4, "Generator R"}, {23, "1"}, {26, "9999999.99"}, {38, "9999999.99"}}),
                              cells({{4, "ental"}}),
                              cells({{0, "2"}, {4, "Tea"}, {20, "1000"}, {31, "60.00"}, {40, "60000.00"}}),
                              kRule,
                              cells({{12, "Subtotal"}, {33, "Rs. 10059999.99"}}),
                              cells({{12, "Discount"}, {37, "Rs. 9999.99"}}),
                              cells({{12, "Taxable Amount"}, {34, "Rs. 8893805.31"}}),
                              cells({{12, "VAT (13%)"}, {34, "Rs. 1156194.69"}}),
                              kRule,
                              cells({{12, "Grand Total"}, {33, "Rs. 10050000.00"}}),
                          }));

    // Only the total column widens when only totals need it.
    bill.lines = {BillLinePreviewViewModel{QStringLiteral("Tea"), std::nullopt, 200, 60, 12000}};
    // 12000.00 has eight characters and needs a total column of 3 units, while 60.00 fits the
    // normal rate column. The extra unit again comes from the item column, so quantity and rate
    // end four cells further left than usual, at 28 and 36.
    QVERIFY(EscPosDecoder::render(IrdBillPrinterService::buildInvoice(bill, bill.sellerName, QDateTime()))
                .contains(cells({{0, "1"}, {4, "Tea"}, {25, "200"}, {31, "60.00"}, {40, "12000.00"}})));
  }

  // Seller and buyer texts cannot smuggle printer commands onto the paper.
  void fieldTextsAreSanitised() {
    BillPreviewViewModel bill = abbreviatedBill();
    // The address is printed as text, where a line break starts a new centred line. The item name
    // further down stands in a column, where a break becomes a blank.
    bill.sellerAddress = QStringLiteral("Thamel\nKathmandu");
    // The two control bytes have to go, which leaves @ and V0 in the name as plain characters, and
    // the tab becomes a blank.
    bill.buyerName = QStringLiteral("Ram\x1b@\x1dV0\tShrestha");
    // The literal is split because d is a hex digit: in one piece the escape would take it in and
    // give the single character 0x1BD. The CR LF pair becomes one blank and the other control
    // bytes vanish, so "Momo d" is left.
    bill.lines[0].itemName = QStringLiteral(
        "Momo\r\n\x1b"
        "d\x05");
    const auto bytes = IrdBillPrinterService::buildInvoice(bill, bill.sellerName, QDateTime());
    const QStringList lines = EscPosDecoder::render(bytes);  // the decoder rejects any stray command
    QVERIFY(containsBlock(lines, {centred("Thamel"), centred("Kathmandu"), centred("Ph: 01-4410000")}));
    QVERIFY(lines.contains(QStringLiteral("Buyer Name: Ram@V0 Shrestha")));
    QVERIFY(lines.contains(cells({{0, "1"}, {4, "Momo d - Steam"}, {31, "2"}, {34, "180.00"}, {42, "360.00"}})));
  }

  // The bill has to be turned into bytes before the printer is contacted. Text that Latin-1 lacks
  // then fails the print without a half-printed receipt.
  void unencodableTextSendsNothing() {
    FakePrinter printer;
    engine::Messenger messenger;
    IrdBillPrinterService service(&messenger, branchReader(nullptr));
    BillPreviewViewModel bill = abbreviatedBill();
    bill.lines[1].itemName = QStringLiteral("\u092e\u094b\u092e\u094b");  // Devanagari
    QVERIFY_THROWS_EXCEPTION(escpos::EscPosError, test::await(service.printBill(printer.printer(), bill)));
    // Gives a connection made by mistake time to reach the fake printer; without the wait the
    // count could be 0 even then.
    QTest::qWait(50);
    QCOMPARE(printer.connections, 0);
  }

  // An exception from the branch store must not stop the print. The outcome is the same as with
  // nothing cached: the seller's name becomes the title.
  void failingBranchCacheFallsBackToSeller() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    const QStringList lines = EscPosDecoder::render(printOverTcp(abbreviatedBill(), [] { return brokenStore(); }));
    QCOMPARE(lines.first(), centred("Himal Cafe", 2));
  }

  void networkAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host only") << "192.168.1.50"
                               << "192.168.1.50" << 9100;
    QTest::newRow("port") << "192.168.1.50:9101"
                          << "192.168.1.50" << 9101;
    QTest::newRow("port not a number") << "192.168.1.50:abc"
                                       << "192.168.1.50" << 9100;
    // A port is a 16-bit number, at most 65535, so 70000 cannot be used and the default 9100
    // applies, as it does for a port that is not a number.
    QTest::newRow("port out of range") << "printer.local:70000"
                                       << "printer.local" << 9100;
    QTest::newRow("extra pieces ignored") << "printer.local:9102:x"
                                          << "printer.local" << 9102;
    QTest::newRow("empty port") << "printer.local:"
                                << "printer.local" << 9100;
  }
  void networkAddresses() {
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    QCOMPARE(PrinterEndpoint::fromAddress(address), (PrinterEndpoint{host, static_cast<quint16>(port)}));
  }

  void refusedConnectionFails() {
    quint16 port = 0;
    {
      // The server takes a free port and gives it up at the end of the block. Nothing listens
      // there afterwards, so the system refuses the connection and the 15 seconds are not needed.
      QTcpServer closed;
      QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
      port = closed.serverPort();
    }
    try {
      test::await(PrinterTransport::sendOverTcp(QStringLiteral("127.0.0.1"), port, "x", std::chrono::seconds(15)));
      QFAIL("a refused connection must fail");
    } catch (const PrinterError& error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("refused"), Qt::CaseInsensitive), error.what());
    }
  }

  void connectTimesOut() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    SilentListener listener(0);
    // Fill the accept queue so the next handshake goes unanswered.
    QTcpSocket filler1;
    // The first filler takes the one place in the accept queue. The second is not expected to
    // connect, so it gets a short wait in place of a check of its state.
    QTcpSocket filler2;
    filler1.connectToHost(QHostAddress::LocalHost, listener.port);
    QVERIFY(test::waitUntil([&] { return filler1.state() == QAbstractSocket::ConnectedState; }));
    filler2.connectToHost(QHostAddress::LocalHost, listener.port);
    QTest::qWait(50);

    const auto sent = test::start(PrinterTransport::sendOverTcp(QStringLiteral("127.0.0.1"), listener.port, "x",
                                                                PrinterTransport::kInvoiceConnectTimeout));
    // These are references, so later reads see what the running transfer has changed; sent must
    // stay alive for as long as they are used.
    const bool& done = sent->done;
    const std::exception_ptr& failure = sent->error;
    // Real time for the connection attempt to get under way before the fake clock is moved.
    QTest::qWait(100);
    // 14.9 s must not be enough and 15.1 s must be, which pins the connect time-out to about 15 s
    // without waiting that long.
    clock.advance(std::chrono::milliseconds(14900));
    QVERIFY(!done);
    clock.advance(std::chrono::milliseconds(200));
    QVERIFY(test::waitUntil([&] { return done; }));
    QVERIFY(failure);
    QVERIFY_THROWS_EXCEPTION(PrinterError, std::rethrow_exception(failure));
    try {
      std::rethrow_exception(failure);
    } catch (const PrinterError& error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("timeout")), error.what());
    }
  }

  // A printer that takes no byte fails the print after the write time-out, however small the job:
  // a receipt fits in the socket buffers whether or not the printer reads it.
  void stalledPrinterFailsASmallJob_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("one byte") << 1;
    QTest::newRow("a receipt") << 835;
    QTest::newRow("2 KB") << 2048;
  }
  void stalledPrinterFailsASmallJob() {
    QFETCH(int, size);
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    // A backlog of 8 lets the handshake complete although nobody accepts. The connect time-out is
    // then out of play, and it is the write time-out that has to end the print.
    SilentListener listener(8);
    const auto sent = test::start(PrinterTransport::sendOverTcp(
        QStringLiteral("127.0.0.1"), listener.port, QByteArray(size, 'x'), PrinterTransport::kInvoiceConnectTimeout));
    const bool& done = sent->done;
    const std::exception_ptr& failure = sent->error;
    QTest::qWait(200);  // connected, and everything handed to the system
    QVERIFY(!done);
    // One millisecond short of the limit the print must still be waiting, and one millisecond past
    // it the print must fail, so the limit is pinned from both sides. The real wait in between
    // lets a time-out that came too early show itself.
    clock.advance(PrinterTransport::kWriteTimeout - std::chrono::milliseconds(1));
    QTest::qWait(20);
    QVERIFY(!done);
    clock.advance(std::chrono::milliseconds(2));
    QVERIFY(test::waitUntil([&] { return done; }));
    QVERIFY(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const PrinterError& error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("write timeout")), error.what());
    }
  }

  // A slow printer that keeps taking bytes, one every 200 ms, gets a 2 KB job whole, and the print
  // succeeds although the printer needs far longer than the write time-out for all of it.
  void slowPrinterGetsTheWholeJob() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Null until the connection arrives, and cleared by Qt if the socket is deleted, so it is
    // tested before use in the loop.
    QPointer<QTcpSocket> peer;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
      peer = server.nextPendingConnection();
      // Qt then holds at most one unread byte, and the rest stays in the system's buffers.
      peer->setReadBufferSize(1);  // the printer takes what it reads, no more
    });
    QByteArray job(2048, '\0');
    for (int i = 0; i < job.size(); ++i) {
      // A repeating alphabet instead of a single letter, so that a lost or swapped byte shows up
      // in the final comparison.
      job[i] = static_cast<char>('a' + i % 26);
    }
    const auto sent = test::start(PrinterTransport::sendOverTcp(QStringLiteral("127.0.0.1"), server.serverPort(), job,
                                                                PrinterTransport::kInvoiceConnectTimeout));
    const bool& done = sent->done;
    QVERIFY(test::waitUntil([&] { return peer != nullptr; }));
    // Its take answers the status request and hands back what belongs to the job, so taken can be
    // compared with job directly.
    test::StatusAnswer status;
    QByteArray taken;
    // Printer time runs in steps of 200 ms, one byte each, until the print is done (80 s at most,
    // well past the write time-out).
    for (int step = 0; step < 400 && !done; ++step) {
      // Real time for the event loop to bring the next byte over the loopback connection before
      // the clock moves on.
      QTest::qWait(2);
      if (peer && peer->bytesAvailable() > 0) {
        taken += status.take(peer, peer->read(1));
      }
      clock.advance(std::chrono::milliseconds(200));
    }
    QVERIFY(done);
    QVERIFY(!sent->error);
    // At one byte a step the loop takes at most 400 of the 2048 bytes, so success has to come from
    // steady progress and not from a finished delivery.
    QVERIFY2(taken.size() < job.size(), "the print waited for the printer to take the whole job");
    // The printer goes on at its own pace and gets every byte.
    QVERIFY(peer);
    // A size of 0 means no limit, so the rest can be drained quickly. Bytes already handed to the
    // system still arrive after the print has reported success.
    peer->setReadBufferSize(0);
    QVERIFY(test::waitUntil([&] {
      taken += status.take(peer, peer->readAll());
      return taken.size() >= job.size();
    }));
    // The wait above ends at the job's length or beyond, so this comparison also catches surplus
    // bytes.
    QCOMPARE(taken, job);
  }

  // A printer that accepts the connection but never takes the bytes fails the print after the write
  // time-out instead of hanging it.
  void stalledWriteTimesOut() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    SilentListener listener(8);
    const QByteArray payload(64 * 1024 * 1024, 'x');  // far more than the socket buffers hold
    const auto sent = test::start(PrinterTransport::sendOverTcp(QStringLiteral("127.0.0.1"), listener.port, payload,
                                                                PrinterTransport::kInvoiceConnectTimeout));
    const bool& done = sent->done;
    const std::exception_ptr& failure = sent->error;
    QTest::qWait(200);
    QVERIFY(!done);
    // Each round lets one whole write time-out pass on the fake clock. Up to ten rounds are
    // allowed, because the test asks that the print ends with a write time-out and not after how
    // many; the real wait lets the coroutine act on it.
    for (int i = 0; i < 10 && !done; ++i) {
      clock.advance(PrinterTransport::kWriteTimeout + std::chrono::milliseconds(1));
      QTest::qWait(20);
    }
    QVERIFY(done);
    QVERIFY(failure);
    try {
      std::rethrow_exception(failure);
    } catch (const PrinterError& error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains(QLatin1String("write timeout")), error.what());
    }
  }

  void rawJobToTheDefaultPrinter() {
    test::FakeClock clock;
    test::FakeClock::Scope scope(clock);
    engine::Messenger messenger;
    test::FakeChannel channel(&messenger, QStringLiteral("velto/raw_printer"));
    // The reply has to say that the job was printed; a call that merely returns is not enough, as
    // the next test shows.
    channel.on(QStringLiteral("printRaw"), [](const QVariant&) {
      return QVariantMap{{QStringLiteral("printed"), true}};
    });
    IrdBillPrinterService service(&messenger, branchReader(R"({"name": "Himal Cafe Thamel"})"));
    // The name shown to users must not be passed on as the printer's name: with this address the
    // argument stays empty.
    const PrinterModel usb{.name = QStringLiteral("Front Desk Printer"),
                           .address = PrinterModel::kWindowsPrinterAddress,
                           .connectionType = PrinterConnectionType::usb};
    const BillPreviewViewModel bill = abbreviatedBill();
    test::await(service.printBill(usb, bill));
    QCOMPARE(channel.callCount(QStringLiteral("printRaw")), 1);
    const QVariantMap arguments = channel.calls().at(0).second.toMap();
    QCOMPARE(arguments.value(QStringLiteral("printerName")).toString(), QString());  // the default printer
    QCOMPARE(arguments.value(QStringLiteral("jobName")).toString(), QStringLiteral("Velto Invoice"));
    // The invoice contains the print time, so the two byte strings can match only because the fake
    // clock stands still between printing and building. The title passed here is the name from the
    // cached branch.
    QCOMPARE(arguments.value(QStringLiteral("bytes")).toByteArray(),
             IrdBillPrinterService::buildInvoice(bill, QStringLiteral("Himal Cafe Thamel"), clock.now()));
  }

  // A job the plugin reports as not printed is a failure, like an error the plugin raises.
  void rawJobNotPrintedFails() {
    engine::Messenger messenger;
    test::FakeChannel channel(&messenger, QStringLiteral("velto/raw_printer"));
    const PrinterModel usb{.name = QStringLiteral("USB"),
                           .address = PrinterModel::kWindowsPrinterAddress,
                           .connectionType = PrinterConnectionType::usb};
    IrdBillPrinterService service(&messenger, branchReader(nullptr));

    // The channel call itself succeeds, so the service has to look at printed in the reply. The
    // error text given with it must become the exception's message word for word.
    channel.on(QStringLiteral("printRaw"), [](const QVariant&) {
      return QVariantMap{{QStringLiteral("printed"), false},
                         {QStringLiteral("error"), QStringLiteral("Printer is out of paper")}};
    });
    try {
      test::await(service.printBill(usb, abbreviatedBill()));
      QFAIL("a job that was not printed must fail");
    } catch (const PrinterError& error) {
      QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Printer is out of paper"));
    }

    // Registering again puts a new handler in place of the earlier one. With no error text in the
    // reply the print must still fail, with a message that this test leaves open.
    channel.on(QStringLiteral("printRaw"), [](const QVariant&) {
      return QVariantMap{{QStringLiteral("printed"), false}};
    });
    QVERIFY_THROWS_EXCEPTION(PrinterError, test::await(service.printBill(usb, abbreviatedBill())));

    // The next call fails in the channel, before any reply about printing. It has to come out as
    // ChannelError and not as PrinterError, so callers of printBill must be ready for both types.
    channel.failNext(QStringLiteral("printRaw"), 1, QStringLiteral("spooler"));
    QVERIFY_THROWS_EXCEPTION(engine::ChannelError, test::await(service.printBill(usb, abbreviatedBill())));
  }
};

VELTO_TEST_CLASS(InvoicePrintingTest);
#include "invoice_printing_test.moc"
