#pragma once

namespace updater {

// The database kind as the updater numbers it (`BancoDados`).
enum BancoDadosKind : int { kInterbase = 0, kOracle = 1, kDB2 = 2, kSQLServer = 3 };

constexpr int kKindCount = 4;

} // namespace updater
