/*
 * Holds back a connection's first bytes, across chunks if need be, until there are as many as the
 * status request has, then compares them once.
 */
#include "support/printer_status.h"

#include "core/services/escpos/printer_transport.h"

#include <QTcpSocket>

#include <algorithm>

namespace velto::test {

QByteArray StatusAnswer::take(QTcpSocket* socket, QByteArray chunk) {
  if (m_done) {
    return chunk;
  }
  const qsizetype missing = PrinterTransport::kStatusRequest.size() - m_opening.size();
  m_opening += chunk.left(missing);
  chunk.remove(0, std::min(missing, chunk.size()));
  if (m_opening.size() < PrinterTransport::kStatusRequest.size()) {
    // Still short of a whole request, so the job gets nothing yet.
    return {};
  }
  m_done = true;
  if (m_opening != PrinterTransport::kStatusRequest) {
    return m_opening + chunk;
  }
  socket->write(&kStatusOnline, 1);
  return chunk;
}

}  // namespace velto::test
