// Argon2id with the account's fixed parameters (m=65536 KiB, t=3, p=1, 32 bytes): libsodium (what
// the program uses), the reference libargon2, and the argon2 command-line tool, one run each.
#include "core/account/account_crypto.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <argon2.h>
#include <benchmark/benchmark.h>

#include <array>

namespace {

// One fixed password, so all three implementations hash the same input.
const QByteArray kPassword = "Guclu-Parola-1";
const QByteArray kSalt = "plivan-bench-slt";  // 16 bytes, printable so the CLI can take it
// The parameters come from the account code, so each run costs what the program's own hashing
// costs.
constexpr plivan::Argon2Params kParams = plivan::AccountCrypto::defaultParams;

// This goes through the program's own wrapper, and the result is converted to QByteArray so it can
// be compared with the others.
QByteArray viaSodium() {
  return plivan::crypto::toQByteArray(
      plivan::AccountCrypto::argon2id(plivan::crypto::bytesOf(kPassword), plivan::crypto::bytesOf(kSalt)));
}

QByteArray viaLibargon2() {
  // The 32-byte buffer size is also passed as the requested hash length.
  std::array<char, 32> out{};
  if (argon2id_hash_raw(kParams.iterations, kParams.memoryKiB, kParams.parallelism, kPassword.constData(),
                        static_cast<std::size_t>(kPassword.size()), kSalt.constData(),
                        static_cast<std::size_t>(kSalt.size()), out.data(), out.size()) != ARGON2_OK) {
    // An empty result marks failure; runArgon2 rejects it.
    return {};
  }
  return QByteArray(out.data(), static_cast<int>(out.size()));
}

QByteArray viaCli() {
  QProcess process;
  // The tool takes the salt as an argument and the password on standard input. -l 32 matches the
  // other outputs, and -r prints only the raw hash as hex.
  process.start(QStringLiteral("argon2"), {QString::fromLatin1(kSalt), QStringLiteral("-id"),
                                           QStringLiteral("-t"), QString::number(kParams.iterations),
                                           QStringLiteral("-k"), QString::number(kParams.memoryKiB),
                                           QStringLiteral("-p"), QString::number(kParams.parallelism),
                                           QStringLiteral("-l"), QStringLiteral("32"), QStringLiteral("-r")});
  process.write(kPassword);
  process.closeWriteChannel();
  // A missing tool, a 60-second timeout or a non-zero exit gives an empty result, which fails the
  // comparison.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  // The hex output is decoded so it compares byte for byte with the library outputs.
  return QByteArray::fromHex(process.readAllStandardOutput().trimmed());
}

template <QByteArray (*Run)()>
void runArgon2(benchmark::State& state) {
  // The reference is computed once, before the timed loop.
  const QByteArray expected = viaLibargon2();
  // The implementation must match the reference before it is timed. An empty reference is also
  // rejected, so two failing paths cannot pass as equal.
  if (Run() != expected || expected.isEmpty()) {
    state.SkipWithError("output differs from the reference library");
    return;
  }
  // DoNotOptimize keeps each hash from being discarded.
  for (auto _ : state) benchmark::DoNotOptimize(Run());
}

void BM_Argon2id_Libsodium(benchmark::State& state) {
  runArgon2<&viaSodium>(state);
}
void BM_Argon2id_Libargon2(benchmark::State& state) {
  runArgon2<&viaLibargon2>(state);
}
void BM_Argon2id_Cli(benchmark::State& state) {
  runArgon2<&viaCli>(state);
}

// Each hash is timed alone, 15 times. Real time is used because the command-line run happens in
// another process, whose CPU time this process does not see.
BENCHMARK(BM_Argon2id_Libsodium)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseRealTime();
BENCHMARK(BM_Argon2id_Libargon2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->UseRealTime();
// The same settings as the two library benchmarks.
BENCHMARK(BM_Argon2id_Cli)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->UseRealTime();

}  // namespace
