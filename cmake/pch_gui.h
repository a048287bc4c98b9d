// Precompiled header for code that draws (and tests).
#pragma once
#ifdef __cplusplus
#include "pch_core.h"
#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#endif
