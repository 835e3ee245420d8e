#!/usr/bin/env bash
# Fails on QTest's checking macros in the GoogleTest suite: outside a QTest run a failed QCOMPARE,
# QVERIFY or QTRY_* only returns from the test body, so the test passes whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
if git grep --untracked -nE '\bQ(TRY_)?(COMPARE|VERIFY)[A-Z0-9_]*\(' -- tests >&2; then
  echo "check-tests: use EXPECT_*/ASSERT_* (and QTest::qWaitFor to wait); QTest's macros cannot fail here" >&2
  exit 1
fi
