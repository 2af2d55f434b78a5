#pragma once

class CFirst {};
