// SPDX-License-Identifier: MIT
#pragma once

// The resources of velkor-grabber.exe (win/resources/velkor-grabber.rc): the icons drawn
// at build time by the asset tool. Plain numbers, because the resource compiler reads
// this header too.
#define VELKOR_IDI_PROGRAM 1        /* ICON: normal.ico, the window's and the tray's icon */
#define VELKOR_IDR_FLASH_RED 101    /* RCDATA: flash-red.ico, the first flash icon */
#define VELKOR_IDR_FLASH_YELLOW 102 /* RCDATA: flash-yellow.ico, the second flash icon */
