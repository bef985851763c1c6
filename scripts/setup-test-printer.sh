#!/usr/bin/env bash
# Makes a real print queue for the tests: the CUPS scheduler with a PDF printer named
# ZepharoTestPDF, whose jobs land as PDF files in the printing user's ~/PDF. Runs as root;
# does nothing harmful when CUPS is already running or the queue exists.
set -u
command -v lpadmin >/dev/null 2>&1 || exit 1
# lpstat -r succeeds whether or not the scheduler runs: only its answer tells.
running() { LC_ALL=C lpstat -r 2>/dev/null | grep -qx "scheduler is running"; }
if ! running; then
  /usr/sbin/cupsd >/dev/null 2>&1 || true
  for _ in $(seq 1 300); do
    running && break
    sleep 0.1
  done
fi
running || exit 1
if ! lpstat -p ZepharoTestPDF >/dev/null 2>&1; then
  ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  lpadmin -p ZepharoTestPDF -v cups-pdf:/ -E -P "$ppd" >/dev/null 2>&1 || exit 1
fi
lpstat -p ZepharoTestPDF >/dev/null 2>&1
