#pragma once

// Compares two states of the checkout's or the order bill's state holder and prints both texts when
// they differ. (QCOMPARE cannot print them: the states' own toString gives a QString.)

#include "blocs/checkout_bloc/checkout_state.h"
#include "blocs/order_bill_bloc/order_bill_state.h"

#include <QTest>

#define COMPARE_STATE(actual, expected)                                                               \
  do {                                                                                                \
    const auto& velto_actual = (actual);                                                              \
    const auto& velto_expected = (expected);                                                          \
    QVERIFY2(velto_actual == velto_expected,                                                          \
             qPrintable(toString(velto_actual) + QStringLiteral(" != ") + toString(velto_expected))); \
  } while (false)
