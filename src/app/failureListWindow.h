// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list behind a status label's "files could not be changed." note: each file with the
// reason the Run gave for it.

#include "run/runReport.h"

#include <QWidget>

namespace pm {

class FailureListWindow : public QWidget {
    Q_OBJECT

public:
    // A window of its own over `parent`, deleted when closed.
    FailureListWindow(const QList<Failure> &failures, const QString &tabTitle, QWidget *parent);
};

} // namespace pm
