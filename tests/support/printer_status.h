#pragma once

#include <QByteArray>

class QTcpSocket;

namespace velto::test {

// The status a printer that is online and without error answers to the real-time status request
// (PrinterTransport::kStatusRequest) that opens a print job sent over TCP.
inline constexpr char kStatusOnline = 0x12;

// A loopback printer's side of one connection: answers the status request the job opens with and
// passes on the bytes of the job itself.
class StatusAnswer {
 public:
  // The bytes of `chunk` that belong to the job. Once the opening request is whole it is answered
  // on `socket`; opening bytes that are not the request count as the job's.
  QByteArray take(QTcpSocket* socket, QByteArray chunk);

 private:
  QByteArray m_opening;
  bool m_done = false;
};

}  // namespace velto::test
