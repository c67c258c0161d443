#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// The platform's date-time value: days since 30 December 1899 (proleptic Gregorian), the
// fraction being the time of day. Negative values count back from that day; the fraction
// still runs forward (the platform's convention).
using TDateTime = double;

constexpr TDateTime kDateDelta = 693594; // days from 0001-01-01 to 1899-12-30, plus one
constexpr TDateTime MinDateTime = -693593.0;        // 01/01/0001 00:00
constexpr TDateTime MaxDateTime = 2958465.99999999; // 31/12/9999 23:59:59.999

// A finite value whose day lies between 01/01/0001 and 31/12/9999.
bool IsValidDateTime(TDateTime value);

bool IsLeapYear(uint16_t year);
uint16_t DaysInAMonth(uint16_t year, uint16_t month);

// Encoding raises EConvertError for a date or time that does not exist; decoding and the
// day of the week raise it for a value outside the range ("'<value>' no es una fecha y hora
// válida").
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
bool TryEncodeDate(uint16_t year, uint16_t month, uint16_t day, TDateTime &result);
TDateTime EncodeTime(uint16_t hour, uint16_t min, uint16_t sec, uint16_t msec);
void DecodeDate(TDateTime value, uint16_t &year, uint16_t &month, uint16_t &day);
void DecodeTime(TDateTime value, uint16_t &hour, uint16_t &min, uint16_t &sec, uint16_t &msec);
uint16_t DayOfWeek(TDateTime value); // 1 = Sunday .. 7 = Saturday

TDateTime DateOf(TDateTime value);   // the day, time dropped
TDateTime TimeOf(TDateTime value);   // the time, day dropped
TDateTime Now();
TDateTime Date();

// Bridges to Qt's types. An invalid QDate/QDateTime gives 0; a value outside the range gives
// an invalid QDate/QDateTime.
TDateTime fromQDate(const QDate &date);
TDateTime fromQDateTime(const QDateTime &dateTime);
QDate toQDate(TDateTime value);
QDateTime toQDateTime(TDateTime value);
