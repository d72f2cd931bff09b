#pragma once

#include <QCoroTask>
#include <QString>

// Builds every registry entry in dependency order; throws on the first failure.
QCoro::Task<> setupLocator();
