// Precompiled header for code that draws (and tests).
#pragma once
#ifdef __cplusplus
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
#include "pch_core.h"
#endif
