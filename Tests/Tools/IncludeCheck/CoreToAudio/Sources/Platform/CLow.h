#pragma once

struct CLow {};
