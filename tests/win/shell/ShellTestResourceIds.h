// SPDX-License-Identifier: MIT
#pragma once

// The normal icon's .ico file, carried by the test program only (read by the resource
// compiler too: a plain number).
#define VELKOR_TEST_IDR_NORMAL 900
