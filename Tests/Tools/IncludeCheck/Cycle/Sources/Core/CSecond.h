#pragma once

class CSecond {};
